/*
 * Measures a line of text with its font and turns it into a text tag made of glyph records.
 * Measuring and drawing walk the string in the same way and skip characters the font has no glyph
 * for, so the bounds match the glyphs written.
 */
#include "swf/hf/hf_text.h"

#include "swf/hf/hf_font.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_text_tags.h"

namespace kv {

HFText::HFText(std::string text, HFFont& font)
    : HFShape(0, 0, 0, 0)
    , m_text(std::move(text))
    , m_font(font)
{
    UpdateBounds();
}

void HFText::UpdateBounds()
{
    int64_t sum = 0;
    for (size_t offset = 0; offset < m_text.size();) {
        // NextTextCode moves offset past the character it reads, which is why the loop header has
        // no step.
        const int index = m_font.FindGlyph(NextTextCode(m_text, offset));
        if (index >= 0)
            sum += m_font.GetGlyphAdvance(index);
    }
    SetBounds(0, 0, int32_t(sum), 1024);
}

void HFText::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    // The style record below names the font by its characterId, so the font goes into the frame
    // first.
    m_font.AddToFrame(frame, stage);
    if (!defined) {
        auto tag = std::make_unique<FDTDefineText2>(bounds, SWFMatrix(), int(m_font.GlyphCount()));
        characterId = tag->CharacterId();
        SWFColor colour = fillColour;
        colour.hasAlpha = true;
        tag->AddRecord(std::make_unique<FTextChangeRecord>(
            true, true, false, false, uint16_t(m_font.characterId), 1024, colour, 0, 0));
        // A glyph record holds 127 glyphs; the pen carries on into the next.
        auto glyphs = std::make_unique<FTextGlyphRecord>();
        for (size_t offset = 0; offset < m_text.size();) {
            const int index = m_font.FindGlyph(NextTextCode(m_text, offset));
            if (index < 0)
                continue;
            // Testing before the add opens another record only when a further glyph needs it: 127
            // glyphs make one record, 128 make two.
            if (glyphs->Count() == FTextGlyphRecord::kMaxGlyphEntries) {
                tag->AddRecord(std::move(glyphs));
                tag->AddRecord(std::make_unique<FTextChangeRecord>(
                    false, false, false, false, 0, 0, SWFColor(0, 0, 0), 0, 0));
                glyphs = std::make_unique<FTextGlyphRecord>();
            }
            glyphs->AddGlyph(uint16_t(index), int16_t(m_font.GetGlyphAdvance(index)));
        }
        tag->AddRecord(std::move(glyphs));
        frame.AddTag(std::move(tag));
        defined = true;
    }
    Place(frame, stage);
}

} // namespace kv

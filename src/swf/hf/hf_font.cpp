/*
 * Gathers glyph outlines and writes them as one font tag. Each constructor creates its kind of tag
 * up front, so the character id is known before the font reaches a frame. AddToFrame moves the
 * shapes into that tag but keeps the glyph list, so codes and advances can still be looked up
 * afterwards.
 */
#include "swf/hf/hf_font.h"

#include "platform/text_codec.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_font_tags.h"
#include "swf/swf_shape_records.h"

namespace kv {

char32_t NextTextCode(std::string_view text, size_t& offset)
{
    const size_t length = utf8CharLength(text, offset);
    // ASCII ends at 0x7F, so a single byte above it is no UTF-8 character: a lone 0xE9 is read as
    // Windows-1252 and gives U+00E9.
    if (length == 1 && uint8_t(text[offset]) >= 0x80) {
        const std::string legacy = windows1252ToUtf8(text.substr(offset++, 1));
        size_t at = 0;
        return utf8Next(legacy, at);
    }
    return utf8Next(text, offset);
}

HFFont::HFFont(std::string name)
    : m_font(std::make_unique<FDTDefineFont>())
    , m_name(std::move(name))
{
    characterId = m_font->CharacterId();
}

// m_font2 is declared before m_name, so the tag reads the name before it is moved away; swapping
// the members would pass an emptied string.
HFFont::HFFont(
    std::string name, int encoding, bool italic, bool bold, int16_t ascent, int16_t descent, int16_t leading)
    : m_font2(std::make_unique<FDTDefineFont2>(name, encoding, italic, bold, ascent, descent, leading))
    , m_name(std::move(name))
{
    characterId = m_font2->CharacterId();
}

HFFont::~HFFont() = default;

void HFFont::AddGlyph(const HFPolygon& path, char32_t code, int32_t advance)
{
    std::unique_ptr<FShape> shape = path.BuildGlyphShape();
    // BuildGlyphShape leaves the record list open, so the end record is added here.
    shape->AddRecord(std::make_unique<FShapeRecEnd>());
    m_glyphs.push_back({ std::move(shape), code, advance });
}

int HFFont::FindGlyph(char32_t code) const
{
    for (size_t i = 0; i < m_glyphs.size(); ++i)
        if (m_glyphs[i].code == code)
            return int(i);
    return -1;
}

int32_t HFFont::GetGlyphAdvance(int index) const
{
    return m_glyphs.at(size_t(index)).advance;
}

void HFFont::AddToFrame(HFStageFrame& frame, HFStage&)
{
    if (defined)
        return;
    if (m_font) {
        for (Glyph& g : m_glyphs)
            if (g.shape)
                m_font->AddGlyph(std::move(g.shape));
        if (!m_glyphs.empty())
            frame.AddTag(std::move(m_font));
    } else if (m_font2) {
        for (Glyph& g : m_glyphs)
            if (g.shape)
                m_font2->AddGlyph(
                    std::move(g.shape), uint16_t(g.code), int16_t(g.advance), SWFRect(0, 0, 0, 0));
        frame.AddTag(std::move(m_font2));
    }
    defined = true;
}

} // namespace kv

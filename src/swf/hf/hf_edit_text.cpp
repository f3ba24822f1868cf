/*
 * Writes a text field as a DefineEditText tag built from the object's public settings, preceded by
 * its font if one is set, and places it. The settings must be final before AddToFrame, which hands
 * the strings to the tag and clears them.
 */
#include "swf/hf/hf_edit_text.h"

#include "swf/hf/hf_stage.h"
#include "swf/swf_font_tags.h"
#include "swf/swf_text_tags.h"

#include <cstdio>

namespace kv {

HFEditText::HFEditText(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::string text)
    : HFShape(x1, y1, x2, y2)
    , initialText(std::move(text))
{
    char name[96];
    // depth still has its default of 1 here, so a box of 0, 0, 2000, 400 gives
    // TextField_0_0_2000_400_1.
    std::snprintf(name, sizeof name, "TextField_%ld_%ld_%ld_%ld_%d", long(x1), long(y1), long(x2), long(y2),
        int(depth));
    variableName = name;
}

HFEditText::~HFEditText() = default;

void HFEditText::SetTextColor(const SWFColor& colour)
{
    textColour = colour;
    textColour.hasAlpha = true;
}

void HFEditText::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    if (font) {
        // The id is kept because font is null after the move; 0 means that no font was set.
        m_fontId = font->CharacterId();
        frame.AddTag(std::move(font));
    }
    FDTDefineEditText::Flags flags;
    flags.hasFont = m_fontId != 0;
    flags.hasTextColour = true;
    flags.readOnly = !editable;
    flags.password = password;
    flags.multiline = multiline;
    flags.wordWrap = wordWrap;
    flags.hasText = true;
    flags.useOutlines = useOutlines;
    flags.border = border;
    flags.hasLayout = true;
    FDTDefineEditText::Layout layout;
    layout.align = align;
    layout.leading = 40;
    auto tag = std::make_unique<FDTDefineEditText>(bounds, flags, m_fontId, fontHeight, textColour, 0, layout,
        std::move(variableName), std::move(initialText));
    variableName.clear();
    initialText.clear();
    characterId = tag->CharacterId();
    frame.AddTag(std::move(tag));
    defined = true;
    Place(frame, stage);
}

} // namespace kv

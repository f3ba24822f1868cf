// HFEditText: an input text field drawn with a device font. Each AddToFrame
// appends the font (when one is set), a new DefineEditText and its
// placement: it is meant to be added to one frame once.
#pragma once

#include "swf/hf/hf_shape.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class FDTDefineFont2;

class HFEditText : public HFShape {
public:
    // SWF alignment codes.
    enum Align : uint8_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignJustify = 3 };

    // The box in twips and the initial text; the variable name is
    // "TextField_x1_y1_x2_y2_depth" with the depth at construction.
    HFEditText(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::string initialText);
    ~HFEditText() override;

    void SetTextColor(const SWFColor& colour);
    void SetEditable(bool value) { editable = value; }
    void SetFontHeight(uint16_t twips) { fontHeight = twips; }
    void SetVariableName(std::string name) { variableName = std::move(name); }
    void SetText(std::string text) { initialText = std::move(text); }

    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

    SWFColor textColour { 0, 0, 0, 255 };
    std::string initialText;
    // The device font; appended to the first frame the field is added to.
    std::unique_ptr<FDTDefineFont2> font;
    bool editable = true;
    uint16_t fontHeight = 240;
    bool wordWrap = false;
    bool password = false;
    bool border = true;
    bool useOutlines = false;
    bool multiline = false;
    uint8_t align = kAlignLeft;
    std::string variableName;

private:
    uint16_t m_fontId = 0;
};

} // namespace kv

// HFText: a line of static text set in an HFFont. It defines a DefineText2
// (one style change naming the font at height 1024 in the fill colour, then
// the glyph entries of the characters the font has) and places it. The text
// is sized and positioned through the shape's scale and translation.
#pragma once

#include "swf/hf/hf_shape.h"

#include <string>

namespace kv {

class HFFont;

class HFText : public HFShape {
public:
    // The font is borrowed and must outlive every AddToFrame.
    HFText(std::string text, HFFont& font);

    // Bounds (0, 0) to (sum of the advances of the characters the font has, 1024).
    void UpdateBounds();
    // Adds the font (first time only), defines the text once and places it.
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    HFFont& m_font;
};

} // namespace kv

// Width of a text set in an SWF font, for the text kinds' export.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

// The advances of an SWF font's glyphs, by character code (Unicode).
class SwfGlyphAdvances {
public:
    virtual ~SwfGlyphAdvances() = default;
    virtual int32_t GlyphAdvance(char32_t code) const = 0;
};

// Walks the UTF-8 text character by character (bytes that are not UTF-8 count
// as one character each) and adds each character's advance × size / 20.
// With advances in twips of a glyph font and size the glyphs' scale, the
// width is in pixels; it is not rounded, so that words set one after the
// other do not drift.
double MeasureTextWidth(std::string_view text, const SwfGlyphAdvances& font, double size);

} // namespace kv

// The glyph font that a text box or a note builds for its exported text:
// an HFFont of the distinct characters of its text, outlined at a large size
// so that the movie's glyphs keep their shape when the player scales them.
#pragma once

#include "platform/logfont.h"

#include <memory>
#include <string>
#include <string_view>

namespace kv {

class HFFont;

struct SwfTextFont {
    std::unique_ptr<HFFont> font; // null when the text has no character
    // Scale from the glyph font's outlines (twips of an N-pixel font) to the
    // object's font: the object's em size / N.
    double textScale = 1.0;
};

// The glyph size N is the smallest character height from 20 to 99 pixels
// whose font box is taller than 51 pixels (100 when none is); the glyphs are
// the outlines of the font at 20 × N pixels, so one unit is a twip of an
// N-pixel font. Each distinct character of the text (control characters
// included) becomes one glyph; a space or a character without an outline
// has an empty one. The glyphs hang from the object font's ascent, scaled to
// the glyph font, as the editor draws them. The glyph advances are the object font's whole-pixel
// advances (the ones the editor draws with) in those units, so that the
// movie spaces the characters as the editor does.
SwfTextFont BuildSwfTextFont(const std::string& name, const LogFont& font, std::string_view text);

// The glyph size N described above for the font's face and style.
int32_t GlyphSizeOf(const LogFont& font);

} // namespace kv

/*
 * Sums a text's glyph advances as integers and scales the total once, so 300 at size 2 gives 30.
 */
#include "objects/text_width.h"

#include "swf/hf/hf_font.h"

namespace kv {

double MeasureTextWidth(std::string_view text, const SwfGlyphAdvances& font, double size)
{
    int64_t advances = 0;
    for (size_t offset = 0; offset < text.size();)
        advances += font.GlyphAdvance(NextTextCode(text, offset));
    return double(advances) * size / 20;
}

} // namespace kv

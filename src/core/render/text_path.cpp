// CArt2D::TextPath: glyph outlines of a text as one cubic curve path.
#include "core/render/art2d.h"
#include "core/render/glyph_outline_path.h"

#include "platform/font_engine.h"
#include "platform/text_codec.h"

#include <vector>

namespace kv {

// Walks the text by code point and places each glyph at the pen, keeping fractions of a pixel. The
// advance is scaled but spacing is added as given. Without a font source the path is null, while
// empty text gives a terminated path with no elements.
BezPath CArt2D::TextPath(
    std::string_view text, double x, double y, const LogFont& logFont, double spacing, double scale)
{
    if (!m_fonts)
        return {};
    const std::shared_ptr<const Font> font = m_fonts->open(logFont);
    const double ascent = font->textMetrics().tmAscent;

    std::vector<ArtBpath> elements;
    double pen = 0;
    for (size_t offset = 0; offset < text.size();) {
        // This call moves offset on; the loop has no step of its own.
        const char32_t ch = utf8Next(text, offset);
        const std::optional<GlyphOutline> outline = font->glyphOutline(ch);
        const double originX = x + pen;
        auto map = [&](FixedPoint p) {
            // y is the top of the line: with y 5, ascent 10 and scale 2, the baseline lies at 25.
            return ArtPoint { originX + p.x / 65536.0 * scale, y + (ascent - p.y / 65536.0) * scale };
        };
        if (outline) {
            AppendGlyphContours(*outline, map, CurveForm::Cubic, elements);
            pen += outline->metrics.gmCellIncX * scale + spacing;
        } else {
            pen += font->charAdvance(ch) * scale + spacing;
        }
    }
    return BezPath::copyOf(elements);
}

} // namespace kv

// CArt2D::TextPath: glyph outlines of a text as one cubic curve path.
#include "core/render/art2d.h"

#include "platform/font_engine.h"
#include "platform/text_codec.h"

#include <vector>

namespace kv {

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
        const char32_t ch = utf8Next(text, offset);
        const std::optional<GlyphOutline> outline = font->glyphOutline(ch);
        const double originX = x + pen;
        auto px = [&](FixedPoint p) { return originX + p.x / 65536.0 * scale; };
        auto py = [&](FixedPoint p) { return y + (ascent - p.y / 65536.0) * scale; };
        if (outline) {
            for (const GlyphContour& contour : outline->contours) {
                double lastX = px(contour.start), lastY = py(contour.start);
                elements.push_back({ ART_MOVETO, 0, 0, 0, 0, lastX, lastY });
                for (const GlyphCurve& curve : contour.curves) {
                    const std::vector<FixedPoint>& pts = curve.points;
                    if (curve.kind == GlyphCurve::Kind::Line) {
                        for (FixedPoint p : pts)
                            elements.push_back({ ART_LINETO, 0, 0, 0, 0, lastX = px(p), lastY = py(p) });
                        continue;
                    }
                    // Each quadratic piece of the B-spline as the cubic that traces it.
                    for (size_t i = 0; i + 1 < pts.size(); ++i) {
                        const double cx = px(pts[i]), cy = py(pts[i]);
                        const bool lastOne = i + 2 == pts.size();
                        const double ex = lastOne ? px(pts[i + 1]) : (cx + px(pts[i + 1])) / 2;
                        const double ey = lastOne ? py(pts[i + 1]) : (cy + py(pts[i + 1])) / 2;
                        elements.push_back(
                            { ART_CURVETO, lastX + (cx - lastX) * 2 / 3, lastY + (cy - lastY) * 2 / 3,
                                ex + (cx - ex) * 2 / 3, ey + (cy - ey) * 2 / 3, ex, ey });
                        lastX = ex;
                        lastY = ey;
                    }
                }
            }
            pen += outline->metrics.gmCellIncX * scale + spacing;
        } else {
            pen += font->charAdvance(ch) * scale + spacing;
        }
    }
    return BezPath::copyOf(elements);
}

} // namespace kv

#include "core/render/glyph_outline_path.h"

#include "platform/font_engine.h"

#include <vector>

namespace kv {

namespace {

// 16.16 to whole pixels, halves rounded up.
int32_t roundFixed(int32_t v)
{
    return (v >> 16) + ((v & 0x8000) ? 1 : 0);
}

} // namespace

BezPath GlyphOutlinePath(const Font& font, char32_t code, int32_t& advance)
{
    advance = font.charAdvance(code);
    const std::optional<GlyphOutline> outline = font.glyphOutline(code);
    if (!outline)
        return {};
    const double ascent = font.textMetrics().tmAscent;
    auto px = [](FixedPoint p) { return double(roundFixed(p.x)); };
    auto py = [ascent](FixedPoint p) { return ascent - roundFixed(p.y); };

    std::vector<ArtBpath> elements;
    for (const GlyphContour& contour : outline->contours) {
        const double sx = px(contour.start), sy = py(contour.start);
        elements.push_back({ ART_MOVETO, 0, 0, 0, 0, sx, sy });
        double lastX = sx, lastY = sy;
        for (const GlyphCurve& curve : contour.curves) {
            const std::vector<FixedPoint>& pts = curve.points;
            if (curve.kind == GlyphCurve::Kind::Line) {
                for (FixedPoint p : pts)
                    elements.push_back({ ART_LINETO, 0, 0, 0, 0, lastX = px(p), lastY = py(p) });
                continue;
            }
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const double cx = px(pts[i]), cy = py(pts[i]);
                const bool lastOne = i + 2 == pts.size();
                lastX = lastOne ? px(pts[i + 1]) : (cx + px(pts[i + 1])) / 2;
                lastY = lastOne ? py(pts[i + 1]) : (cy + py(pts[i + 1])) / 2;
                elements.push_back({ ART_CURVETO, 0, 0, cx, cy, lastX, lastY });
            }
        }
        if (lastX != sx || lastY != sy)
            elements.push_back({ ART_LINETO, 0, 0, 0, 0, sx, sy });
    }
    return BezPath::copyOf(elements);
}

} // namespace kv

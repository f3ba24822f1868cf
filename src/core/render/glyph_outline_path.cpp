/*
 * Converts glyph outlines made of lines and quadratic B-splines into libart curve elements.
 * AppendGlyphContours builds the elements and leaves scaling and placement to the caller's map,
 * while GlyphOutlinePath passes a map that rounds to whole pixels and turns the y axis downward,
 * then copies the elements into a terminated path.
 */
#include "core/render/glyph_outline_path.h"

#include "platform/font_engine.h"

#include <vector>

namespace kv {

namespace {

// 16.16 to whole pixels, halves rounded up.
int32_t roundFixed(int32_t v)
{
    // The shift rounds down and bit 15 adds the half back: 0x18000 (1.5) gives 2, and -0x18000
    // (-1.5) gives -2 + 1 = -1.
    return (v >> 16) + ((v & 0x8000) ? 1 : 0);
}

} // namespace

void AppendGlyphContours(const GlyphOutline& outline, const std::function<ArtPoint(FixedPoint)>& map,
    CurveForm form, std::vector<ArtBpath>& elements)
{
    for (const GlyphContour& contour : outline.contours) {
        const ArtPoint start = map(contour.start);
        elements.push_back({ ART_MOVETO, 0, 0, 0, 0, start.x, start.y });
        ArtPoint last = start;
        for (const GlyphCurve& curve : contour.curves) {
            const std::vector<FixedPoint>& pts = curve.points;
            if (curve.kind == GlyphCurve::Kind::Line) {
                for (FixedPoint p : pts) {
                    last = map(p);
                    elements.push_back({ ART_LINETO, 0, 0, 0, 0, last.x, last.y });
                }
                continue;
            }
            // Between two control points of a B-spline lies an implied point
            // halfway; the last point ends the spline.
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                // Points A, B, C give two curves: control A ending halfway between A and B, then
                // control B ending at C. A lone point gives none.
                const ArtPoint c = map(pts[i]);
                const ArtPoint next = map(pts[i + 1]);
                const ArtPoint end
                    = i + 2 == pts.size() ? next : ArtPoint { (c.x + next.x) / 2, (c.y + next.y) / 2 };
                // The cubic controls lie two thirds of the way from each end point to the
                // quadratic control. last must still be the start of this piece here, so it is
                // updated afterwards.
                if (form == CurveForm::Quadratic)
                    elements.push_back({ ART_CURVETO, 0, 0, c.x, c.y, end.x, end.y });
                else
                    elements.push_back(
                        { ART_CURVETO, last.x + (c.x - last.x) * 2 / 3, last.y + (c.y - last.y) * 2 / 3,
                            end.x + (c.x - end.x) * 2 / 3, end.y + (c.y - end.y) * 2 / 3, end.x, end.y });
                last = end;
            }
        }
        if (last.x != start.x || last.y != start.y)
            elements.push_back({ ART_LINETO, 0, 0, 0, 0, start.x, start.y });
    }
}

BezPath GlyphOutlinePath(const Font& font, char32_t code, int32_t& advance)
{
    advance = font.charAdvance(code);
    const std::optional<GlyphOutline> outline = font.glyphOutline(code);
    if (!outline)
        return {};
    const double ascent = font.textMetrics().tmAscent;
    auto map = [ascent](FixedPoint p) {
        // With an ascent of 10, a point 3.5 above the baseline rounds to 4 and lands at y = 6.
        return ArtPoint { double(roundFixed(p.x)), ascent - roundFixed(p.y) };
    };

    std::vector<ArtBpath> elements;
    AppendGlyphContours(*outline, map, CurveForm::Quadratic, elements);
    return BezPath::copyOf(elements);
}

} // namespace kv

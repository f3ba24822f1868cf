/*
 * Builds outlines of arrow lines, ellipses and rounded rectangles, as points or renderer paths,
 * and caches rendered coverage for drawing and hit tests. The functions that return points compute
 * in double precision and go to whole pixels last. ShapePathCache remembers the renderer and view
 * it was built for: ask BuiltFor, call Build when it says no, then Fill or HitTest.
 */
#include "objects/shape_paths.h"

#include "core/render/art2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kv {

namespace {

struct Vec {
    double x, y;
};

Vec operator+(Vec a, Vec b)
{
    return { a.x + b.x, a.y + b.y };
}
Vec operator-(Vec a, Vec b)
{
    return { a.x - b.x, a.y - b.y };
}
Vec operator*(Vec a, double k)
{
    return { a.x * k, a.y * k };
}

Point Cut(Vec v)
{
    return { CutToView(v.x), CutToView(v.y) };
}

// Drops a repeat of the previous point, so arc steps that round to the same pixel add no
// zero-length edges.
void AppendDistinct(std::vector<Point>& points, Point p)
{
    if (points.empty() || points.back() != p)
        points.push_back(p);
}

// Points of a quarter (or any part) of an ellipse from angle a0 to a1
// (radians, y down), centre and radii in pixels.
void AppendArc(std::vector<Point>& points, Vec centre, double rx, double ry, double a0, double a1)
{
    // The steps follow the mean radius: radii 40 and 20 give 30 steps, so 31 points before repeats
    // are dropped. Tiny arcs still get 2 steps and huge ones stop at 180.
    const int steps = std::clamp(int((rx + ry) / 2), 2, 180);
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + (a1 - a0) * i / steps;
        AppendDistinct(points,
            { int32_t(std::lround(centre.x + rx * std::cos(a))),
                int32_t(std::lround(centre.y + ry * std::sin(a))) });
    }
}

} // namespace

int32_t CutToView(double v)
{
    constexpr double kLimit = double(1 << 29);
    // Clamped before the cast, because converting a double outside the int32_t range is undefined.
    return int32_t(std::clamp(std::trunc(v), -kLimit, kLimit));
}

std::vector<Point> LineOutlinePolygon(Point from, Point to, int32_t width, int32_t lineType)
{
    if (lineType < LINE_PLAIN || lineType > LINE_ARROWS_BOTH)
        return {};
    const Vec a { double(from.x), double(from.y) }, c { double(to.x), double(to.y) };
    const Vec d = c - a;
    const double length = std::hypot(d.x, d.y);
    // Equal end points give no direction, and the division below would be by zero.
    if (length == 0)
        return {};
    const Vec along = d * (1.0 / length);
    const Vec n { -along.y, along.x };
    const double w = width;
    // Arrowheads scale with the width, taken as at least 2: width 4 gives a head 24 long and 16
    // across, width 1 still 12 by 8. The shaft keeps the true width.
    const double w2 = std::max<double>(width, 2);
    const Vec half = n * (w / 2), wing = n * (2 * w2);
    const Vec head = along * (6 * w2);

    if (lineType == LINE_PLAIN)
        return { Cut(a + half), Cut(a - half), Cut(c - half), Cut(c + half) };
    const Vec m = a + head;
    if (lineType == LINE_ARROW_START)
        return { Cut(m + half), Cut(m + wing), Cut(a), Cut(m - wing), Cut(m - half), Cut(c - half),
            Cut(c + half) };
    const Vec e = c - head;
    return { Cut(m + half), Cut(m + wing), Cut(a), Cut(m - wing), Cut(m - half), Cut(e - half), Cut(e - wing),
        Cut(c), Cut(e + wing), Cut(e + half) };
}

int32_t FittedCornerRadius(int32_t radius, int32_t width, int32_t height)
{
    // Widened first because abs of the lowest int32_t would overflow. A 30 by 20 box with radius
    // 15 gets 10.
    const int64_t shorter = std::min(std::abs(int64_t(width)), std::abs(int64_t(height)));
    const int64_t r = std::max<int64_t>(radius, 0);
    return int32_t(shorter < 2 * r ? shorter / 2 : r);
}

VecPath ClosedPolylinePath(CArt2D& art, std::vector<Point> points)
{
    if (points.empty())
        return art.PolylinePath(points);
    if (points.back() != points.front())
        points.push_back(points.front());
    return art.PolylinePath(points);
}

VecPath RoundedRectPath(CArt2D& art, const Rect& r, int32_t radius, double flatness)
{
    // The radius must already fit, as from FittedCornerRadius; beyond half a side the straight
    // edges would run backwards. h sets each control point halfway between the curve's end and the
    // corner.
    const double L = r.left, T = r.top, R = r.right, B = r.bottom, k = radius, h = radius / 2.0;
    BezPath bez = art.Alloc(9);
    bez[0] = { ART_MOVETO, 0, 0, 0, 0, L + k, T };
    bez[1] = { ART_LINETO, 0, 0, 0, 0, R - k, T };
    bez[2] = { ART_CURVETO, R - h, T, R, T + h, R, T + k };
    bez[3] = { ART_LINETO, 0, 0, 0, 0, R, B - k };
    bez[4] = { ART_CURVETO, R, B - h, R - h, B, R - k, B };
    bez[5] = { ART_LINETO, 0, 0, 0, 0, L + k, B };
    bez[6] = { ART_CURVETO, L + h, B, L, B - h, L, B - k };
    bez[7] = { ART_LINETO, 0, 0, 0, 0, L, T + k };
    bez[8] = { ART_CURVETO, L, T + h, L + h, T, L + k, T };
    return art.FlattenCurves(bez, flatness);
}

std::vector<Point> EllipseOutlinePoints(const Rect& r)
{
    std::vector<Point> points;
    const Vec centre { (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0 };
    AppendArc(points, centre, r.width() / 2.0, r.height() / 2.0, 0, 2 * std::numbers::pi);
    return points;
}

std::vector<Point> RoundRectOutlinePoints(const Rect& r, int32_t cornerWidth, int32_t cornerHeight)
{
    const double rx = std::clamp(cornerWidth / 2.0, 0.0, r.width() / 2.0);
    const double ry = std::clamp(cornerHeight / 2.0, 0.0, r.height() / 2.0);
    const double pi = std::numbers::pi;
    std::vector<Point> points;
    // With y down the angles run clockwise from the top of the upper right corner. The straight
    // sides arise where one arc's last point joins the next arc's first.
    AppendArc(points, { r.right - rx, r.top + ry }, rx, ry, -pi / 2, 0);
    AppendArc(points, { r.right - rx, r.bottom - ry }, rx, ry, 0, pi / 2);
    AppendArc(points, { r.left + rx, r.bottom - ry }, rx, ry, pi / 2, pi);
    AppendArc(points, { r.left + rx, r.top + ry }, rx, ry, pi, 3 * pi / 2);
    if (points.size() > 1 && points.back() == points.front())
        points.pop_back();
    return points;
}

bool ShapePathCache::BuiltFor(const CArt2D& art, int originX, int originY, int zoom) const
{
    return m_art == &art && m_height == art.height() && m_originX == originX && m_originY == originY
        && m_zoom == zoom;
}

void ShapePathCache::Build(
    CArt2D& art, const VecPath& outlinePath, double strokeWidth, int originX, int originY, int zoom)
{
    // An empty outline is recorded like any other, so BuiltFor holds and the same view does not
    // build it again.
    if (outlinePath.size() == 0) {
        fill.reset();
        outline.reset();
    } else {
        fill = art.MakeRendered(outlinePath);
        outline = art.MakeRendered(art.StrokePath(outlinePath, strokeWidth, 0));
    }
    m_art = &art;
    m_height = art.height();
    m_originX = originX;
    m_originY = originY;
    m_zoom = zoom;
}

void ShapePathCache::Fill(CArt2D& art, uint32_t fillColour, uint32_t lineColour) const
{
    art.FillRendered(fill, fillColour);
    // Drawn second, so the border covers the edge of the fill.
    art.FillRendered(outline, lineColour);
}

bool ShapePathCache::HitTest(int x, int y) const
{
    CArt2D* art = CArt2D::Current();
    if (!art || !HasPaths())
        return false;
    return art->HitTest(fill, x, y) || art->HitTest(outline, x, y);
}

void ShapePathCache::Release()
{
    fill.reset();
    outline.reset();
    // With m_art null BuiltFor fails for every renderer, which calls for a new Build.
    m_art = nullptr;
}

} // namespace kv

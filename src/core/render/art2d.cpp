#include "core/render/art2d.h"

#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_rgb_svp.h>
#include <libart_lgpl/art_svp_intersect.h>
#include <libart_lgpl/art_svp_ops.h>
#include <libart_lgpl/art_svp_point.h>
#include <libart_lgpl/art_svp_vpath.h>
#include <libart_lgpl/art_svp_vpath_stroke.h>
#include <libart_lgpl/art_vpath_bpath.h>
#include <libart_lgpl/art_vpath_dash.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace kv {

namespace {

thread_local CArt2D* g_current = nullptr;

constexpr double kMinFlatness = 0.01;
constexpr double kEllipseHandle = 0.5566502463054187;

bool isFinitePoint(const ArtVpath& e)
{
    return std::isfinite(e.x) && std::isfinite(e.y);
}

// Areas are cut to the square |x|, |y| <= kAreaReach around the buffer's
// origin before libart resolves their crossings: a view holds coordinates up
// to ±2^29 pixels (a damaged file's far-off shape at a high zoom), and
// resolving the crossings of the thousands of points of such a shape, or of
// its stroke, took libart minutes. Every point of the square keeps its
// winding number, so what any buffer up to the square's size shows, and the
// hit tests within it, stay exactly as without the cut. Larger buffers widen
// the square to their size.
constexpr double kAreaReach = 1 << 16;

struct PlanePoint {
    double x, y;
};

// The closed polygon through the points, cut to the half-plane where
// side(p) >= 0 (Sutherland–Hodgman): the parts outside are replaced by
// pieces of its edge, which keeps the winding number of every point inside.
template <class Side> std::vector<PlanePoint> cutToHalfPlane(std::vector<PlanePoint> ring, Side side)
{
    if (std::all_of(ring.begin(), ring.end(), [&](PlanePoint p) { return side(p) >= 0; }))
        return ring;
    std::vector<PlanePoint> out;
    out.reserve(ring.size() + 4);
    for (size_t i = 0; i < ring.size(); ++i) {
        const PlanePoint& a = ring[i];
        const PlanePoint& b = ring[(i + 1) % ring.size()];
        const double sa = side(a), sb = side(b);
        if (sa >= 0)
            out.push_back(a);
        if ((sa >= 0) != (sb >= 0)) {
            const double t = sa / (sa - sb);
            out.push_back({ a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t });
        }
    }
    return out;
}

// The points of a closed sub-path cut to the square |x|, |y| <= reach.
std::vector<PlanePoint> cutToSquare(std::span<const ArtVpath> points, double reach)
{
    std::vector<PlanePoint> ring;
    ring.reserve(points.size());
    for (const ArtVpath& p : points)
        ring.push_back({ p.x, p.y });
    ring = cutToHalfPlane(std::move(ring), [&](PlanePoint p) { return p.x + reach; });
    ring = cutToHalfPlane(std::move(ring), [&](PlanePoint p) { return reach - p.x; });
    ring = cutToHalfPlane(std::move(ring), [&](PlanePoint p) { return p.y + reach; });
    ring = cutToHalfPlane(std::move(ring), [&](PlanePoint p) { return reach - p.y; });
    return ring;
}

bool isInSquare(std::span<const ArtVpath> points, double reach)
{
    return std::all_of(points.begin(), points.end(),
        [&](const ArtVpath& e) { return std::abs(e.x) <= reach && std::abs(e.y) <= reach; });
}

// The sub-paths of a path: each a move and the lines that follow it.
std::vector<std::span<const ArtVpath>> subPaths(std::span<const ArtVpath> in)
{
    std::vector<std::span<const ArtVpath>> out;
    for (size_t begin = 0; begin < in.size();) {
        size_t end = begin + 1;
        while (end < in.size() && in[end].code == ART_LINETO)
            ++end;
        out.push_back(in.subspan(begin, end - begin));
        begin = end;
    }
    return out;
}

// Resolves crossings and keeps the area of nonzero winding, so that coverage
// never exceeds one whatever the overlap or direction of the sub-paths.
RenderedPath nonzeroArea(const ArtSVP* svp)
{
    ArtSvpWriter* writer = art_svp_writer_rewind_new(ART_WIND_RULE_NONZERO);
    art_svp_intersector(svp, writer);
    return RenderedPath::adopt(art_svp_writer_rewind_reap(writer));
}

} // namespace

void CArt2D::Attach(FontEngine* fonts, uint8_t* buffer, int width, int height, int stride)
{
    if (width < 0 || height < 0 || (buffer && int64_t(stride) < int64_t(width) * 3))
        throw std::invalid_argument("CArt2D::Attach: buffer size does not fit its stride");
    m_fonts = fonts;
    m_buffer = buffer;
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_clip.reset();
}

void CArt2D::Detach()
{
    m_fonts = nullptr;
    m_buffer = nullptr;
    m_width = 0;
    m_height = 0;
    m_stride = 0;
    m_clip.reset();
}

BezPath CArt2D::Alloc(size_t count)
{
    return BezPath::allocate(count);
}

void CArt2D::FreeRendered(RenderedPath& path)
{
    path.reset();
}

void CArt2D::Free(VecPath& path)
{
    path.reset();
}

RenderedPath CArt2D::MakeRendered(const VecPath& path)
{
    // Flip to the buffer's y and reverse each sub-path's points; close every
    // sub-path, since an area has no open edges.
    std::vector<ArtVpath> flipped;
    flipped.reserve(path.size() + 16);
    const double reach = areaReach();
    for (const std::span<const ArtVpath> sub : subPaths(path.elements())) {
        if (!std::all_of(sub.begin(), sub.end(), isFinitePoint) || sub.size() < 2)
            continue;
        const size_t start = flipped.size();
        const auto add = [&](double x, double y) {
            flipped.push_back({ flipped.size() == start ? ART_MOVETO : ART_LINETO, x, m_height - y });
        };
        if (isInSquare(sub, reach)) {
            for (size_t i = sub.size(); i-- > 0;)
                add(sub[i].x, sub[i].y);
        } else {
            const std::vector<PlanePoint> cut = cutToSquare(sub, reach);
            if (cut.size() < 3)
                continue; // no area within the square
            for (size_t i = cut.size(); i-- > 0;)
                add(cut[i].x, cut[i].y);
        }
        const ArtVpath first = flipped[start];
        if (flipped.back().x != first.x || flipped.back().y != first.y)
            flipped.push_back({ ART_LINETO, first.x, first.y });
    }
    flipped.push_back({ ART_END, 0, 0 });
    RenderedPath raw = RenderedPath::adopt(art_svp_from_vpath(flipped.data()));
    return nonzeroArea(raw.get());
}

VecPath CArt2D::FlattenCurves(const BezPath& path, double flatness)
{
    if (!path)
        return VecPath::allocate(0);
    if (!(flatness >= kMinFlatness))
        flatness = kMinFlatness;
    return VecPath::adopt(art_bez_path_to_vec(path.data(), flatness));
}

VecPath CArt2D::DashPath(const VecPath& path, double width, int dashKind)
{
    std::vector<double> pattern;
    switch (dashKind) {
    case DashDot:
        pattern = { 10 * width, 2 * width, 2 * width, 2 * width };
        break;
    case DashPlain:
        pattern = { 5 * width, 5 * width };
        break;
    case DashDouble:
        pattern = { 10 * width, 2 * width, 10 * width };
        break;
    default:
        break;
    }
    // A dash of no length would never end.
    if (pattern.empty() || !(width > 0) || !std::isfinite(width) || !path)
        return VecPath::copyOf(path.elements());
    ArtVpathDash dash { 0.0, int(pattern.size()), pattern.data() };
    return VecPath::adopt(art_vpath_dash(path.data(), &dash));
}

VecPath CArt2D::StrokePath(const VecPath& path, double width, int)
{
    if (!path)
        return VecPath::allocate(0);
    // A closed sub-path reaching far outside the square MakeRendered keeps is
    // cut first, farther out than its stroke reaches (half the width, less
    // than the width with the bevels): within that square the stroke stays
    // the same, and libart strokes only the points near it.
    const double reach = areaReach() + std::abs(width) + 16;
    std::vector<ArtVpath> near;
    bool cut = false;
    for (const std::span<const ArtVpath> sub : subPaths(path.elements())) {
        const bool closed = sub.size() >= 4 && sub.front().code == ART_MOVETO && sub.front().x == sub.back().x
            && sub.front().y == sub.back().y;
        if (!closed || !std::all_of(sub.begin(), sub.end(), isFinitePoint) || isInSquare(sub, reach)) {
            near.insert(near.end(), sub.begin(), sub.end());
            continue;
        }
        cut = true;
        const std::vector<PlanePoint> ring = cutToSquare(sub.first(sub.size() - 1), reach);
        if (ring.size() < 3)
            continue; // nothing of it near enough to show
        for (const PlanePoint& p : ring)
            near.push_back({ &p == ring.data() ? ART_MOVETO : ART_LINETO, p.x, p.y });
        near.push_back({ ART_LINETO, ring.front().x, ring.front().y });
    }
    near.push_back({ ART_END, 0, 0 });
    ArtVpath* source = cut ? near.data() : const_cast<ArtVpath*>(path.data());
    return VecPath::adopt(art_svp_vpath_stroke_raw(
        source, ART_PATH_STROKE_JOIN_MITER, ART_PATH_STROKE_CAP_SQUARE, width, 0.0, 0.0));
}

double CArt2D::areaReach() const
{
    return std::max({ kAreaReach, double(m_width), double(m_height) }) + 16;
}

VecPath CArt2D::EllipsePath(int cx, int cy, int rx, int ry, double flatness)
{
    return CurvesPath(EllipseCurvePoints(cx, cy, rx, ry), flatness);
}

VecPath CArt2D::PolylinePath(std::span<const Point> points)
{
    VecPath path = VecPath::allocate(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        path[i] = { i == 0 ? ART_MOVETO : ART_LINETO, double(points[i].x), double(points[i].y) };
    return path;
}

VecPath CArt2D::CurvesPath(std::span<const Point> points, double flatness)
{
    if (points.empty())
        return VecPath::allocate(0);
    const size_t curves = (points.size() - 1) / 3;
    BezPath bez = BezPath::allocate(1 + curves);
    bez[0] = { ART_MOVETO, 0, 0, 0, 0, double(points[0].x), double(points[0].y) };
    for (size_t k = 0; k < curves; ++k) {
        const Point* p = &points[1 + 3 * k];
        bez[1 + k] = { ART_CURVETO, double(p[0].x), double(p[0].y), double(p[1].x), double(p[1].y),
            double(p[2].x), double(p[2].y) };
    }
    return FlattenCurves(bez, flatness);
}

void CArt2D::fillArea(const RenderedPath& path, uint32_t colourAlpha, Rect area)
{
    area = area.intersected({ 0, 0, m_width, m_height });
    if (m_clip)
        area = area.intersected(*m_clip);
    if (!path || !m_buffer || area.isEmpty() || (colourAlpha & 0xFF) == 0)
        return;
    // Buffer rows are bottom-up: top-down rows [top, bottom) are buffer rows
    // [height - bottom, height - top).
    const int y0 = m_height - area.bottom;
    const int y1 = m_height - area.top;
    uint8_t* start = m_buffer + ptrdiff_t(y0) * m_stride + ptrdiff_t(area.left) * 3;
    art_rgb_svp_alpha(path.get(), area.left, y0, area.right, y1, colourAlpha, start, m_stride, nullptr);
}

void CArt2D::FillInRect(const RenderedPath& path, uint32_t colourAlpha, const Rect& rect)
{
    fillArea(path, colourAlpha, rect);
}

void CArt2D::FillRendered(const RenderedPath& path, uint32_t colourAlpha)
{
    fillArea(path, colourAlpha, { 0, 0, m_width, m_height });
}

RenderedPath CArt2D::Combine(const RenderedPath& a, const RenderedPath& b)
{
    if (!a || !b)
        return a ? Normalize(a) : (b ? Normalize(b) : RenderedPath {});
    return RenderedPath::adopt(art_svp_union(a.get(), b.get()));
}

void CArt2D::AffineIdentity(ArtAffine& m)
{
    art_affine_identity(m.data());
}

void CArt2D::AffineScale(ArtAffine& m, double sx, double sy)
{
    art_affine_scale(m.data(), sx, sy);
}

void CArt2D::AffineRotate(ArtAffine& m, double degrees)
{
    art_affine_rotate(m.data(), degrees);
}

void CArt2D::AffineMultiply(ArtAffine& result, const ArtAffine& a, const ArtAffine& b)
{
    art_affine_multiply(result.data(), a.data(), b.data());
}

VecPath CArt2D::TransformPath(const VecPath& path, const ArtAffine& m)
{
    if (!path)
        return VecPath::allocate(0);
    return VecPath::adopt(art_vpath_affine_transform(path.data(), m.data()));
}

bool CArt2D::HitTest(const RenderedPath& path, double x, double y)
{
    if (!path)
        return false;
    return art_svp_point_wind(const_cast<ArtSVP*>(path.get()), x, m_height - y) != 0;
}

RenderedPath CArt2D::Normalize(const RenderedPath& path)
{
    if (!path)
        return {};
    return nonzeroArea(path.get());
}

CArt2D* CArt2D::Current()
{
    return g_current;
}

void CArt2D::SetCurrent(CArt2D* renderer)
{
    g_current = renderer;
}

std::array<Point, 13> EllipseCurvePoints(int cx, int cy, int rx, int ry)
{
    const int kx = int(rx * kEllipseHandle);
    const int ky = int(ry * kEllipseHandle);
    const Point offsets[13] = {
        { -rx, 0 },
        { -rx, ky },
        { -kx, ry },
        { 0, ry },
        { kx, ry },
        { rx, ky },
        { rx, 0 },
        { rx, -ky },
        { kx, -ry },
        { 0, -ry },
        { -kx, -ry },
        { -rx, -ky },
        { -rx, 0 },
    };
    std::array<Point, 13> points;
    for (int i = 0; i < 13; ++i)
        points[i] = { cx + offsets[i].x, cy + offsets[i].y };
    return points;
}

} // namespace kv

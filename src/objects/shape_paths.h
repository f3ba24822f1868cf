// The geometry of the plain vector kinds (rectangles, lines, ellipses) and
// the rendered paths they cache for the editing view.
//
// Units: the point lists are integer pixels of whatever space the caller
// works in (view pixels for drawing, movie pixels for the export); the
// arrow heads and shaft widths are in the same pixels and are never scaled.
// GUI thread only, like the objects that use them.
#pragma once

#include "core/render/art2d.h"
#include "core/render/art_path.h"
#include "platform/geom.h"

#include <cstdint>
#include <vector>

namespace kv {

// Line types of SLine.
enum LineType : int32_t { LINE_PLAIN = 0, LINE_ARROW_START = 1, LINE_ARROWS_BOTH = 2 };

// The outline of a line from `from` to `to` of the given width, with its
// arrow heads: 4 points for a plain line, 7 with a head at `from`, 10 with a
// head at both ends. A head is 6 × max(width, 2) long and reaches
// 2 × max(width, 2) from the axis, so a thin line still gets a visible head.
// Coordinates are cut toward zero. Empty for a line of no length or a type
// outside 0..2.
std::vector<Point> LineOutlinePolygon(Point from, Point to, int32_t width, int32_t lineType);

// The radius a rounded rectangle of the (normalised) size can take: `radius`
// reduced to half the shorter side when that side is less than 2 × radius,
// so the corners never cross; a negative radius is 0.
int32_t FittedCornerRadius(int32_t radius, int32_t width, int32_t height);

// A view coordinate computed in floating point, cut toward zero and held
// within ±2^29, where sums of coordinates cannot overflow.
int32_t CutToView(double v);

// A closed straight-line path through the points (a move, a line to each
// other point and back to the first).
VecPath ClosedPolylinePath(CArt2D& art, std::vector<Point> points);

// The closed outline of a normalised rectangle with corners of the radius:
// four edges and four cubic corner curves whose control points lie radius / 2
// from each corner along its edges, flattened with `flatness`.
VecPath RoundedRectPath(CArt2D& art, const Rect& r, int32_t radius, double flatness);

// Integer points around the ellipse inscribed in the normalised rectangle
// `r`, for the inverted outline feedback (no two consecutive points equal).
std::vector<Point> EllipseOutlinePoints(const Rect& r);
// The same for a rectangle whose corners are quarter ellipses of the size
// (cornerWidth × cornerHeight): the outline a rounded rectangle shows while
// it is dragged.
std::vector<Point> RoundRectOutlinePoints(const Rect& r, int32_t cornerWidth, int32_t cornerHeight);

// The filled area and the stroked outline of one shape, as rendered for one
// view: they stay valid while the renderer, its height (rendered paths hold
// buffer rows), the zoom and the origin stay the same.
class ShapePathCache {
public:
    // True when the paths were built for these view parameters.
    bool BuiltFor(const CArt2D& art, int originX, int originY, int zoom) const;
    // Makes the area of `outline` the fill path and its stroke of `strokeWidth`
    // the outline path, for these view parameters. An empty point list leaves
    // both paths empty.
    void Build(CArt2D& art, const VecPath& outline, double strokeWidth, int originX, int originY, int zoom);
    // Fills the paths with the colours (colour value: 0x00BBGGRR << 8 | alpha).
    void Fill(CArt2D& art, uint32_t fillColour, uint32_t lineColour) const;
    // True when the view point lies in either path, by the current renderer;
    // false without one or before the paths were built.
    bool HitTest(int x, int y) const;
    bool HasPaths() const { return bool(fill) && bool(outline); }
    // Frees both paths and forgets the view parameters.
    void Release();

    RenderedPath fill;
    RenderedPath outline;

private:
    const CArt2D* m_art = nullptr;
    int m_height = 0;
    int m_originX = 0;
    int m_originY = 0;
    int m_zoom = 0;
};

// The renderer to draw an object with, after making its paths current: when
// the object changed since its snapshot (IsUnchanged) or the cache holds the
// paths of another view, calls build(renderer) and takes the snapshot. Null
// without a current renderer: then nothing is drawn.
template <class Object, class Build>
CArt2D* CurrentPaths(
    Object& object, const ShapePathCache& cache, int originX, int originY, int zoom, Build&& build)
{
    CArt2D* art = CArt2D::Current();
    if (art && (!object.IsUnchanged() || !cache.BuiltFor(*art, originX, originY, zoom))) {
        build(*art);
        object.TakeSnapshot();
    }
    return art;
}

} // namespace kv

// CArt2D: the anti-aliased vector renderer over a 24-bit pixel buffer, on
// libart_lgpl. It turns point lists, curves, ellipses and glyph outlines into
// paths, strokes and dashes them, builds rendered paths (sorted vector paths)
// from them, fills those with a colour and alpha, and answers point-in-shape
// tests.
//
// Coordinates: doubles in top-down pixel coordinates of the buffer. The
// buffer is bottom-up (its first row is the bottom line of the picture),
// three bytes per pixel in blue, green, red order; the renderer flips y
// where it meets the buffer.
//
// Colours for the fills are colour × 256 + alpha, with colour 0x00BBGGRR;
// the alpha byte scales the coverage (255 opaque, 0 draws nothing).
//
// Ownership: the renderer borrows the buffer and the font engine from
// Attach until Detach; every path it returns is owned by the caller through
// the owners of art_path.h. Rendered paths are filled with the nonzero
// winding rule, whatever the direction or overlap of their sub-paths.
//
// Threads: a renderer is used by one thread at a time. The current renderer
// (Current / SetCurrent) is a pointer of the calling thread: the GUI thread
// and an export's worker each draw objects through their own.
#pragma once

#include "core/render/art_path.h"
#include "platform/geom.h"
#include "platform/logfont.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kv {

class FontEngine;

// An affine matrix in libart's order: x' = a·x + c·y + e, y' = b·x + d·y + f.
using ArtAffine = std::array<double, 6>;

class CArt2D {
public:
    // Dash patterns of DashPath, in multiples of the line width.
    enum DashKind { DashNone = 0, DashDot = 1, DashPlain = 2, DashDouble = 3 };

    CArt2D() = default;
    virtual ~CArt2D() = default;
    CArt2D(const CArt2D&) = delete;
    CArt2D& operator=(const CArt2D&) = delete;

    // Borrows the buffer (stride bytes per row, at least width × 3) and the
    // font engine used by TextPath (may be null: TextPath then gives none).
    // Clears the clip. Throws std::invalid_argument for a negative size or a
    // stride too small for the width.
    void Attach(FontEngine* fonts, uint8_t* buffer, int width, int height, int stride);
    // Forgets the buffer, the font engine, the sizes and the clip; fills do nothing until the next Attach.
    void Detach();
    // Limits fills to the rectangle (top-down pixels, right and bottom
    // exclusive), or lifts the limit.
    void SetClip(const std::optional<Rect>& clip) { m_clip = clip; }

    uint8_t* buffer() const { return m_buffer; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_stride; }

    // The operations, in their historical order.

    // A curve path of count elements (ART_END each) for the caller to fill in.
    virtual BezPath Alloc(size_t count);
    virtual void FreeRendered(RenderedPath& path);
    virtual void Free(VecPath& path);
    // The area of the path: each sub-path taken as closed, y flipped to the
    // buffer, nonzero winding. Sub-paths with non-finite points are left out.
    // The area is kept within a square around the origin, far larger than
    // the buffer (areaReach): whatever lies beyond can never be drawn, and a
    // far-off shape's points would take libart minutes to resolve.
    virtual RenderedPath MakeRendered(const VecPath& path);
    // Cubic curves flattened to lines deviating at most flatness pixels
    // (at least 0.01).
    virtual VecPath FlattenCurves(const BezPath& path, double flatness);
    // The outlines of the UTF-8 text in the font, the top of the first line
    // at (x, y): glyph points are scaled by scale around the pen position and
    // the pen advances by the glyph's advance × scale + spacing. Characters
    // the font has no glyph for only move the pen. None without a font engine.
    virtual BezPath TextPath(
        std::string_view text, double x, double y, const LogFont& font, double spacing, double scale);
    // The path cut into dashes of the kind (DashKind) at width w; kind 0,
    // another kind or a width that is not positive give an unchanged copy.
    virtual VecPath DashPath(const VecPath& path, double width, int dashKind);
    // The outline of the stroke: miter joins with miter limit 0 (which makes
    // every join a bevel), square caps. The third argument is not used.
    // Closed sub-paths are cut to a square beyond that of MakeRendered by the
    // width first, which keeps the stroke within the latter the same.
    virtual VecPath StrokePath(const VecPath& path, double width, int unused);
    // Four cubic curves through 13 integer points around (cx, cy), flattened.
    virtual VecPath EllipsePath(int cx, int cy, int rx, int ry, double flatness);
    // Move to the first point, a line to each other one.
    virtual VecPath PolylinePath(std::span<const Point> points);
    // Move to the first point, one cubic curve per following three points
    // (a trailing incomplete group is ignored), flattened.
    virtual VecPath CurvesPath(std::span<const Point> points, double flatness);
    // FillRendered limited to rect clamped to the buffer and the clip.
    virtual void FillInRect(const RenderedPath& path, uint32_t colourAlpha, const Rect& rect);
    // Fills over the whole buffer, or the clip when one is set.
    virtual void FillRendered(const RenderedPath& path, uint32_t colourAlpha);
    // The union of two rendered paths.
    virtual RenderedPath Combine(const RenderedPath& a, const RenderedPath& b);
    // Does nothing; kept so the operations keep their order.
    virtual void Reserved(double, double) { }
    virtual void AffineIdentity(ArtAffine& m);
    virtual void AffineScale(ArtAffine& m, double sx, double sy);
    // Rotation by degrees, counter-clockwise in y-up coordinates.
    virtual void AffineRotate(ArtAffine& m, double degrees);
    // result = a followed by b.
    virtual void AffineMultiply(ArtAffine& result, const ArtAffine& a, const ArtAffine& b);
    virtual VecPath TransformPath(const VecPath& path, const ArtAffine& m);
    // True when the winding number of the rendered path at the top-down point is nonzero.
    virtual bool HitTest(const RenderedPath& path, double x, double y);
    // The rendered path with crossings resolved and its winding normalised.
    virtual RenderedPath Normalize(const RenderedPath& path);

    static CArt2D* Current();
    static void SetCurrent(CArt2D* renderer);

private:
    void fillArea(const RenderedPath& path, uint32_t colourAlpha, Rect area);
    // Half the side of the square around the origin that rendered areas are
    // cut to: far larger than any view, and at least the buffer's size.
    double areaReach() const;

    FontEngine* m_fonts = nullptr;
    uint8_t* m_buffer = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::optional<Rect> m_clip;
};

// The 13 points of the four cubic curves EllipsePath draws: (cx - rx, cy),
// then the two control points and the end of each quarter, counter-clockwise
// on screen through the bottom, back to the start.
std::array<Point, 13> EllipseCurvePoints(int cx, int cy, int rx, int ry);

} // namespace kv

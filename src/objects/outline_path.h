// Outline paths for SWF shapes: the curve paths of glyphs and of the rounded
// note turned into HFPolygon paths, and the few path operations they share.
//
// Paths are curve paths (BezPath, art_path.h) of moves (code 0), quadratic
// curves (code 2: the single control point in x2, y2, x1, y1 unset), lines
// (code 3) and the end element (code 4). Units are whatever the caller
// passes; the SWF polygons get the values cut toward zero.
#pragma once

#include "core/render/art_path.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace kv {

class Font;
class HFPolygon;

// Elements of the path, the end element included (1 for no path).
size_t PathElementCount(const BezPath& path);
// A path of the end element alone.
BezPath NewEmptyPath();
// The elements of path without its end, then every element of piece with dx
// added to x1, x2 and x3. path is consumed; piece stays the caller's.
BezPath AppendShiftedPath(const BezPath& piece, BezPath path, double dx);
// In place, every element before the end: x = dx + trunc(scale × x),
// y = dy + trunc(scale × y), for all three points.
void ScaleAndMovePath(double dx, double dy, double scale, BezPath& path);
// In place: every quadratic curve becomes the cubic that traces it exactly
// (control points two thirds of the way from each end to the quadratic
// control point), so that the editor draws the curve the movie shows.
void QuadraticToCubic(BezPath& path);
// In place: the points of the straight-line path in reverse order, the codes
// where they were.
void ReversePathPoints(VecPath& path);

// The path as an SWF polygon: a move to the first element's point, then
// moves, straight edges and quadratic curves by deltas from the previous
// point. Points are cut toward zero and the deltas run between the cut
// points, so that a closed contour ends exactly where it started. Edges that go nowhere are left out; a curve
// whose control point is one of its ends is a straight edge. Null for no path; an empty path gives a polygon
// of a single move to (0, 0).
std::unique_ptr<HFPolygon> PathToPolygon(const BezPath& path);

// The glyph of the character as a polygon at the font's size in pixels (x
// from the pen, y down from the top of the ascent); null when the font has
// no outline for it. advance receives the character's advance in pixels in
// every case.
std::unique_ptr<HFPolygon> GlyphPolygon(const Font& font, char32_t code, int32_t& advance);

// The glyphs of a whole UTF-8 text in one polygon: each glyph after the pen,
// which grows by each character's own advance (a space by the space's), so
// the text is as wide as the font measures it. The joined path is scaled and
// moved (ScaleAndMovePath) first.
std::unique_ptr<HFPolygon> TextOutlinePolygon(
    std::string_view text, const Font& font, double dx, double dy, double scale);

} // namespace kv

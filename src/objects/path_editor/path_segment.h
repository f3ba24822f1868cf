// The pieces of an editable vector path: points as doubles, segments of kind
// move, line or quadratic curve, and their flattening into a straight-line
// path for the renderer.
//
// Units: pixels of the canvas the path is drawn on, top-down.
#pragma once

#include "core/render/art_path.h"

#include <cstdint>
#include <span>

namespace kv {

struct DPoint {
    double x = 0;
    double y = 0;

    void Clear() { x = y = 0; }
    void Set(double px, double py) { x = px, y = py; }
    // Exact equality of both coordinates.
    bool Equals(const DPoint& o) const { return x == o.x && y == o.y; }
};

// One segment of a path. A move or a line goes to its point; a curve is a
// quadratic Bezier from the previous segment's end, its point being the
// control point and its second point the end.
struct PathSegment {
    enum Kind : int32_t { Move = 0, Line = 1, Curve = 2 };

    int32_t kind = Move;
    DPoint point;
    DPoint second;

    PathSegment() = default;
    // Sets the kind and the point and clears the second point.
    void Set(int32_t k, DPoint p)
    {
        kind = k, point = p;
        second.Clear();
    }
    void SetCurve(int32_t k, DPoint p, DPoint q) { kind = k, point = p, second = q; }
    // Where the segment ends: its point, or the end of a curve.
    DPoint End() const { return kind == Curve ? second : point; }
    DPoint& End() { return kind == Curve ? second : point; }
};

// The straight-line path of the segments: a move-to for each move (and for
// the first segment, whatever its kind), a line-to for each line, and
// `steps` line-tos along each curve at t = 1/steps … 1. Fewer than one step
// counts as one.
VecPath FlattenSegments(std::span<const PathSegment> segments, int steps);

} // namespace kv

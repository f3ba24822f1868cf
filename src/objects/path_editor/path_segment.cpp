/*
 * Flattens path segments into the point array the renderer takes, in two passes over the same
 * segments: a count for the allocation, then the fill.
 */
#include "objects/path_editor/path_segment.h"

#include <algorithm>

namespace kv {

VecPath FlattenSegments(std::span<const PathSegment> segments, int steps)
{
    steps = std::max(steps, 1);
    size_t count = 0;
    for (const PathSegment& s : segments)
        count += s.kind == PathSegment::Curve ? size_t(steps) : 1;
    VecPath path = VecPath::allocate(count);
    size_t n = 0;
    DPoint previous;
    for (size_t i = 0; i < segments.size(); ++i) {
        const PathSegment& s = segments[i];
        if (i == 0 || s.kind == PathSegment::Move) {
            // A path starts with a move whatever its first segment says.
            const DPoint p = s.End();
            path[n++] = { ART_MOVETO, p.x, p.y };
        } else if (s.kind == PathSegment::Curve) {
            const DPoint p0 = previous, c = s.point, p2 = s.second;
            for (int k = 1; k <= steps; ++k) {
                const double t = double(k) / steps;
                // The quadratic Bezier written out in powers of t. With x going 0, 10, 0 for
                // start, control and end, t = 0.5 gives 10 - 5 = 5.
                path[n++] = { ART_LINETO, p0.x + 2 * t * (c.x - p0.x) + t * t * (p0.x - 2 * c.x + p2.x),
                    p0.y + 2 * t * (c.y - p0.y) + t * t * (p0.y - 2 * c.y + p2.y) };
            }
        } else {
            path[n++] = { ART_LINETO, s.point.x, s.point.y };
        }
        // A curve stores no start of its own.
        previous = s.End();
    }
    return path;
}

} // namespace kv

// Finding what changed between two pictures of the same size and format, for
// the movie operations that re-block frames (the cut of a time span and the
// recompression). The capture layer installs its frame-differencing engine at
// start-up (installFrameDiffChangeFinder); without one, the change is the
// bounding box of the changed pixels.
//
// Thread safety: a finder may run on any thread; installing one is for
// start-up, but the installed function is read under a lock.
#pragma once

#include "core/imaging/surface.h"
#include "platform/geom.h"

#include <array>
#include <functional>

namespace kv {

// Compares current with previous (same width, height, depth and stride),
// which show the screen rectangle area, and writes up to two changed
// rectangles in screen coordinates, grown by 2 pixels and clipped to area;
// returns how many. A gap of more than gapThreshold unchanged pixels between
// changes may split them into two rectangles.
using ChangeFinder = std::function<int(const Surface& current, const Surface& previous, const Rect& area,
    int gapThreshold, std::array<Rect, 2>& out)>;

// Installs the finder; an empty function restores the bounding-box default.
// Returns the one installed before.
ChangeFinder setChangeFinder(ChangeFinder finder);

// Runs the installed finder (or the default).
int find_changes(const Surface& current, const Surface& previous, const Rect& area, int gapThreshold,
    std::array<Rect, 2>& out);

} // namespace kv

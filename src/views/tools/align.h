// Alignment, spacing and same-size maths for the multi-selection: plain
// functions on object rectangles (left, top, right, bottom in movie pixels,
// kept with their signs as the objects store them). Any thread.
#pragma once

#include "platform/geom.h"

#include <cstddef>
#include <vector>

namespace kv {

enum class AlignEdge { Left, HCentre, Right, Top, VCentre, Bottom };

// The reference of the alignment and same-size commands: the focused
// object's index when it is in the selection, else 0. focus may be null.
size_t AlignReference(const std::vector<const void*>& selection, const void* focus);

// Every rectangle moved so that its edge (or centre) meets the reference's;
// sizes are kept. Integer halves truncate toward zero.
Rect AlignRect(AlignEdge edge, const Rect& reference, const Rect& r);

// Equal spacing of the left (horizontal) or top edges between the lowest and
// the highest, in the rectangles' own order of the result. Two rectangles or
// fewer stay as they are. Each keeps its size as a non-negative width or height.
std::vector<Rect> Distribute(const std::vector<Rect>& rects, bool horizontal);

enum class SameSize { Width, Height, Both };

// The rectangle with the reference's width, height or both (taken as
// non-negative), its left and top kept.
Rect SameSizeRect(SameSize which, const Rect& reference, const Rect& r);

} // namespace kv

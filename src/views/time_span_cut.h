// The document's range cut as the editing view calls it: removes the span
// from..to (ms from the movie start) from the movie, given the frame index
// entries of the first frame at or after the span's start and of the first
// frame after its end (null when the cut has no such pair). The movie
// operations install it; without one the view's range cut does nothing.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class glimpser;
class rect_item;

using FrameDrawEntry = std::vector<const rect_item*>;
using CutTimeSpanFn = std::function<void(
    glimpser& document, uint32_t from, uint32_t to, const FrameDrawEntry* first, const FrameDrawEntry* last)>;

// Installs the cut; returns the one installed before.
CutTimeSpanFn SetCutTimeSpan(CutTimeSpanFn cut);
const CutTimeSpanFn& CutTimeSpan();

} // namespace kv

// RowGesture: a drag on one of the timeline's rows, from the press on a row
// element (an object's bar or its end handle, a sound's bar, a frame marker
// of the Graphics row, a pointer sample of the Mouse row) to the release.
// The rows widget makes one at the press, passes it every time under the
// pointer and drops it at the release; each kind of drag is its own class.
//
// Times are absolute ms, the time under the pointer a multiple of 100 ms
// (RowModel::TimeAt). The gesture points into the document (not owned),
// which must outlive it. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class glimpser;
class Shap;
struct RowHit;
struct TreeRow;

class RowGesture {
public:
    virtual ~RowGesture() = default;
    // The pointer is over time t. True when the document changed.
    virtual bool Drag(int64_t t) = 0;
    // Frames or pointer samples moved: the view rebuilds its frame index.
    virtual bool MovesTimeline() const { return false; }
    // The release rebuilds the generated click sounds.
    virtual bool RebuildsClickSounds() const { return false; }
};

// The drag a press on a row's element starts; null for an element the row
// does not drag (or an item no longer in the document). pressTime is the time
// under the press, ctrl whether Ctrl was held.
std::unique_ptr<RowGesture> BeginRowGesture(
    glimpser& document, const TreeRow& row, const RowHit& hit, int64_t pressTime, bool ctrl);
// A press on a sound's bar (outside any element).
std::unique_ptr<RowGesture> BeginSoundBarGesture(glimpser& document, Shap& sound, int64_t pressTime);

// The gestures, one file each.
std::unique_ptr<RowGesture> MakeObjectBarGesture(
    glimpser& document, Shap& object, bool endHandle, int64_t pressTime);
std::unique_ptr<RowGesture> MakeFrameGesture(glimpser& document, int frame, int64_t pressTime, bool ctrl);
std::unique_ptr<RowGesture> MakeCursorPointGesture(
    glimpser& document, int sample, int64_t pressTime, bool ctrl);

} // namespace kv

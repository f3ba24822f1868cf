// What dragging on the timeline's rows does to the document: recorded frames
// and pointer samples moved in time (at least 100 ms after the one before,
// never before the movie start, the later ones carried along), objects
// shifted or stretched, frames switched off and on.
//
// The project file keeps every time on a 100 ms grid; the least spacing and
// length below are one step of it, so that a time the rows show is the time
// a saved project reads back.
//
// Times are absolute ms; a requested time may lie before the movie start
// (the pointer left of the rows) and is held at it. After frames or samples
// change the caller tells the view (ViewCore::TimelineEdited) so that it
// rebuilds its frame index. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class glimpser;
class Shap;
struct rect_item;

// The least spacing of two frames or two pointer samples, ms.
constexpr int64_t kMinTimelineSpacing = 100;
// The least length of an object whose end is dragged, ms.
constexpr int64_t kMinObjectLength = 100;

// Moves frame `index` to `time`: not before the previous frame + 100 ms (the
// movie start for the first frame); every later frame moves by the same
// amount. False when the time was held back (the frame still moved to the
// bound), and for an index outside the list.
bool MoveFrame(glimpser& document, size_t index, int64_t time);
// The same for pointer sample `index`.
bool MoveCursorPoint(glimpser& document, size_t index, int64_t time);

// The first frame (pointer sample) at or after the time; -1 when none.
int FindFrameAtOrAfter(const glimpser& document, int64_t time);
int FindPointAtOrAfter(const glimpser& document, int64_t time);
// The objects of the document, in list order and of every scene, that start
// at or after the time.
std::vector<Shap*> CollectObjectsFrom(const glimpser& document, int64_t time);

// Moves each object by delta ms, keeping its duration; one that would start
// before `movieStart` starts there.
void ShiftObjects(const std::vector<Shap*>& objects, int64_t delta, int64_t movieStart);
// An object's bar dragged: it starts at `start` (not before the movie start)
// and keeps its duration.
void MoveObjectBar(Shap& object, int64_t start, int64_t movieStart);
// An object's end dragged: it ends at `end`, at least 100 ms after its start.
void StretchObjectEnd(Shap& object, int64_t end);

// The lock and eye boxes of an object's row: the streaming flag (the lock)
// or the visible flag switched, as one undo step of the document.
void SwitchObjectLock(glimpser& document, Shap& object);
void SwitchObjectVisible(glimpser& document, Shap& object);

// A frame that is off keeps its blocks but shows none: its block count is
// 0 and the saved count holds the real one.
bool IsFrameOff(const rect_item& frame);
// Switches a frame off or on; false when it already was.
bool SwitchFrameOff(rect_item& frame);
bool SwitchFrameOn(rect_item& frame);
// A Ctrl+click on a frame marker: the frame is switched off, or on when it
// was off, as one undo step of the document.
void SwitchFrame(glimpser& document, rect_item& frame);

} // namespace kv

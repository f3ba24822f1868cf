/*
 * Applies timeline edits to frames, pointer samples and objects. Frames and samples share
 * MoveInList, which reaches their time field through a small accessor and carries all later
 * elements along, while objects are moved one by one. Times are computed in 64 bits and narrowed
 * only when stored. The functions that move or stretch open no undo step, so a drag can wrap many
 * calls in one; the lock, visibility and SwitchFrame commands each open their own.
 */
#include "views/row_editing/timeline_moves.h"

#include "core/document/glimpser.h"
#include "objects/object_edit_scope.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "objects/shap_list.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace kv {

namespace {

// Clamps instead of wrapping: 3000000000 becomes 2147483647, not a negative time.
int32_t ToTime32(int64_t t)
{
    return int32_t(
        std::clamp<int64_t>(t, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Moves element `index` of a time-ordered list; timeOf(element) is its time field.
template <typename List, typename TimeOf>
bool MoveInList(List& list, size_t index, int64_t time, int64_t movieStart, TimeOf timeOf)
{
    if (index >= list.size())
        return false;
    auto it = list.begin();
    std::advance(it, index);
    const int64_t old = timeOf(*it);
    // With the previous element at 500, a request for 550 is raised to 600 and the result is
    // false.
    const int64_t least = index == 0 ? movieStart : int64_t(timeOf(*std::prev(it))) + kMinTimelineSpacing;
    bool free = true;
    if (time < least) {
        time = least;
        free = false;
    }
    // The shift comes from the bounded time, not the requested one, so the later elements move
    // exactly as far as this one. If it goes from 700 to 600, one at 900 goes to 800.
    const int64_t delta = time - old;
    timeOf(*it) = uint32_t(time);
    // The fields are unsigned, so a negative sum is held at 0 rather than wrapping to a huge time.
    for (++it; it != list.end(); ++it)
        timeOf(*it) = uint32_t(std::max<int64_t>(0, int64_t(timeOf(*it)) + delta));
    return free;
}

} // namespace

bool MoveFrame(glimpser& document, size_t index, int64_t time)
{
    return MoveInList(document.frames, index, time, document.start_time,
        [](std::unique_ptr<rect_item>& f) -> uint32_t& { return f->time; });
}

bool MoveCursorPoint(glimpser& document, size_t index, int64_t time)
{
    return MoveInList(document.track.samples, index, time, document.start_time,
        [](mouse_item& m) -> uint32_t& { return m.time; });
}

// Scans in list order. The unsigned frame time is widened for the comparison, so a negative time
// matches the first frame.
int FindFrameAtOrAfter(const glimpser& document, int64_t time)
{
    for (size_t i = 0; i < document.frames.size(); ++i)
        if (document.frames[i]->time >= time)
            return int(i);
    return -1;
}

int FindPointAtOrAfter(const glimpser& document, int64_t time)
{
    int i = 0;
    for (const mouse_item& m : document.track.samples) {
        if (m.time >= time)
            return i;
        ++i;
    }
    return -1;
}

// The pointers are not owned and hold only while the objects stay in the list. A document without
// project objects gives an empty result.
std::vector<Shap*> CollectObjectsFrom(const glimpser& document, int64_t time)
{
    std::vector<Shap*> found;
    if (ProjectObjects* objects = projectObjectsOf(document))
        for (const auto& object : objects->Shapes().objects)
            if (object->startTime >= time)
                found.push_back(object.get());
    return found;
}

// Each object is held at the movie start on its own: with starts 200 and 500, a delta of -400 and
// a movie start of 0, they end at 0 and 100.
void ShiftObjects(const std::vector<Shap*>& objects, int64_t delta, int64_t movieStart)
{
    for (Shap* object : objects)
        MoveObjectBar(*object, int64_t(object->startTime) + delta, movieStart);
}

void MoveObjectBar(Shap& object, int64_t start, int64_t movieStart)
{
    // The length must be read before startTime is overwritten. An object from 1000 to 1500 asked
    // to start at -200, with the movie start at 0, becomes 0 to 500.
    const int64_t length = int64_t(object.endTime) - object.startTime;
    start = std::max(start, movieStart);
    object.startTime = ToTime32(start);
    object.endTime = ToTime32(start + length);
}

void StretchObjectEnd(Shap& object, int64_t end)
{
    object.endTime = ToTime32(std::max(end, int64_t(object.startTime) + kMinObjectLength));
}

void SwitchObjectLock(glimpser& document, Shap& object)
{
    ObjectEditScope step(&document, "Lock");
    object.streaming = object.streaming ? 0 : 1;
}

void SwitchObjectVisible(glimpser& document, Shap& object)
{
    // The step's name is chosen from the flag before it flips.
    ObjectEditScope step(&document, object.visible ? "Hide" : "Show");
    object.visible = object.visible ? 0 : 1;
}

bool IsFrameOff(const rect_item& frame)
{
    return frame.isOff();
}

bool SwitchFrameOff(rect_item& frame)
{
    return frame.switchOff();
}

bool SwitchFrameOn(rect_item& frame)
{
    return frame.switchOn();
}

void SwitchFrame(glimpser& document, rect_item& frame)
{
    ObjectEditScope step(&document, IsFrameOff(frame) ? "Show Frame" : "Hide Frame");
    // SwitchFrameOff returns false for a frame that is already off, and that is what selects
    // switching it on.
    if (!SwitchFrameOff(frame))
        SwitchFrameOn(frame);
}

} // namespace kv

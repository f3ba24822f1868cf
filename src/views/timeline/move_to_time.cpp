/*
 * Computes grid-aligned starts and durations for timeline objects and applies them to a selection,
 * doing sums in 64 bits so that extreme times don't overflow.
 */
#include "views/timeline/move_to_time.h"

#include "core/document/glimpser.h"
#include "objects/object_edit_scope.h"
#include "objects/shap.h"
#include "views/timeline/timeline_scale.h"

#include <algorithm>
#include <cstdlib>

namespace kv {

int32_t StartOnTimeGrid(int64_t start)
{
    return TimelineStep(start);
}

int32_t DurationOnTimeGrid(int64_t duration)
{
    return std::max(100, TimelineStep(duration));
}

int32_t MoveObjectsToTime(
    glimpser& document, const std::vector<Shap*>& objects, int64_t start, int64_t duration)
{
    const int64_t movieStart = document.start_time;
    // The length as the unsigned difference the movie's times make.
    const int64_t length = uint32_t(int64_t(document.end_time) - movieStart);
    // Rounded again after the limit, because the movie's length need not lie on the grid: start
    // 20000 in a movie of 12345 ms becomes 12345, then 12300.
    const int32_t s = StartOnTimeGrid(std::min<int64_t>(StartOnTimeGrid(start), length));
    const int32_t d = DurationOnTimeGrid(duration);
    // The scope has to stay alive across the loop so that all the objects change within one undo
    // step.
    ObjectEditScope step(&document, "Move to Time");
    for (Shap* object : objects) {
        object->startTime = int32_t(std::min<int64_t>(movieStart + s, INT32_MAX));
        // Measured from the start already capped above, so the end can't fall before it.
        object->endTime = int32_t(std::min<int64_t>(int64_t(object->startTime) + d, INT32_MAX));
    }
    return s;
}

int32_t StartAtTheEnd(int32_t movieLength, int32_t duration)
{
    const int64_t start = int64_t(movieLength) - duration;
    return start < 0 ? 0 : int32_t(start);
}

int32_t DurationOverAllFrames(int32_t movieLength, int32_t start)
{
    const int64_t duration = int64_t(movieLength) - start;
    return duration > 99 ? int32_t(duration) : 100;
}

int32_t DurationToLabel(int32_t labelTime, int32_t start)
{
    return int32_t(std::llabs(int64_t(labelTime) - start));
}

} // namespace kv

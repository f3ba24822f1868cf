/*
 * Gathers the canvas size, preload percentage and stop frames of a project into the script object
 * for the movie's first frame.
 */
#include "export/stage_script.h"

#include "core/document/glimpser.h"

#include <algorithm>
#include <vector>

namespace kv {

HFActionStageScript StageScriptFor(const glimpser& project, double speed, int32_t frameOffset)
{
    // A sorted copy, since the project is const; flags with equal times each keep their entry.
    std::vector<uint32_t> times = project.stop_flags;
    std::sort(times.begin(), times.end());
    std::vector<int32_t> frames;
    frames.reserve(times.size());
    for (uint32_t t : times)
        frames.push_back(StopFrameNumber(t, project.start_time, speed, frameOffset));
    return HFActionStageScript(project.canvas_rect.right - project.canvas_rect.left,
        project.canvas_rect.bottom - project.canvas_rect.top, project.preload_percent, std::move(frames));
}

} // namespace kv

/*
 * Gives the document's change finder a comparison that builds its own FrameDiff for each call, so
 * no state carries over between calls.
 */
#include "capture/frame_diff_change_finder.h"

#include "capture/frame_diff.h"
#include "core/document/change_finder.h"

namespace kv {

void installFrameDiffChangeFinder()
{
    setChangeFinder([](const Surface& current, const Surface& previous, const Rect& area, int gapThreshold,
                        std::array<Rect, 2>& out) {
        FrameDiff diff;
        diff.InitFrameDiff(gapThreshold, area);
        // The count is at most 2, which is why out has room for two.
        const int n = diff.DiffFramesToRects(current.pixels(), previous.pixels(), current.depth(),
            current.width(), current.height(), current.stride(), out.data());
        diff.FreeFrameDiff();
        return n;
    });
}

} // namespace kv

/*
 * Maps recording times to client x and back, and derives paging, the scroll limit and the ruler
 * ticks from the same scale. XOf is the forward mapping that the handle's cell and the paging test
 * build on. The two inverse functions differ: a press removes the 6-pixel offset and rounds to a
 * step, a drag does neither. Nothing is stored here; results depend on the arguments alone.
 */
#include "views/timeline/timeline_scale.h"

#include <algorithm>
#include <cmath>

namespace kv {

int32_t TimelineStep(int64_t t)
{
    if (t <= 0)
        return 0;
    // The cap must come before the narrowing cast. 1234 gives 1200, and times beyond the int32
    // range give 2147483600.
    t = std::min<int64_t>(t, INT32_MAX);
    return int32_t(t - t % 100);
}

int TimelineScale::XOf(int64_t t) const
{
    const double x = (double(t) - origin) / 100.0 * kTimelinePixelsPerStep + nameWidth + 6;
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // With origin 1000 and nameWidth 152, t = 1500 gives 5 * 12 + 158 = 218.
    return int(std::clamp(std::trunc(x), -1e9, 1e9));
}

int TimelineScale::CellLeftOf(int64_t t) const
{
    return XOf(t) - 6;
}

int32_t TimelineScale::PressTimeAt(int x) const
{
    const double t = double(x - nameWidth - 6) * 100.0 / kTimelinePixelsPerStep + origin;
    return TimelineStep(int64_t(std::trunc(t)));
}

int32_t TimelineScale::DragTimeAt(int x) const
{
    // Widened to 64 bits before the multiplication so that it cannot overflow. An x 10 pixels
    // right of the name column gives origin + 83.
    const int64_t t = int64_t(x - nameWidth) * 100 / kTimelinePixelsPerStep + origin;
    return int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

int ClampNameWidth(int x, int clientRight)
{
    return std::min(std::max(x, kTimelineMinNameWidth), clientRight - 100);
}

bool PagePosition(
    const TimelineScale& scale, int32_t position, int rightLimit, bool followingRange, int32_t& newOrigin)
{
    const int x = scale.XOf(position);
    const bool pastRight = followingRange ? x >= rightLimit : x + 32 > rightLimit;
    // x includes the 6-pixel offset, so a position equal to the origin still counts as right of
    // the name column and does not page back.
    if (!pastRight && x > scale.nameWidth)
        return false;
    if (pastRight)
        newOrigin = position;
    else
        newOrigin = int32_t(
            int64_t(position) - int64_t(rightLimit - scale.nameWidth) * 100 / kTimelinePixelsPerStep);
    return true;
}

int32_t MaxTimelineOrigin(const TimelineScale& scale, int64_t length, int rightLimit)
{
    const int64_t lastStep = TimelineStep(length) / 100;
    // Steps that fit between the name column and the paging margin: step s
    // lies at (s - origin / 100) * 12 + nameWidth + 6 and must stay at most
    // rightLimit - 32.
    const int64_t room
        = std::max<int64_t>(0, (int64_t(rightLimit) - scale.nameWidth - 38) / kTimelinePixelsPerStep);
    // With length 60000, rightLimit 790 and nameWidth 152, room is 600 / 12 = 50 steps, so the
    // origin is (600 - 50) * 100 = 55000.
    return int32_t(std::clamp<int64_t>(lastStep - room, 0, lastStep) * 100);
}

std::vector<RulerTick> RulerTicks(const TimelineScale& scale, int clientRight)
{
    std::vector<RulerTick> ticks;
    // Steps from the origin to the next whole second: origin 1300 gives 7, and tick 7 is labelled
    // (13 + 7) / 10 = 2.
    int d = 10 - (scale.origin / 100) % 10;
    // An origin on a whole second gives 10, which k % 10 never equals, so its ticks would go
    // unmarked.
    if (d == 10)
        d = 0;
    for (int k = 0;; ++k) {
        const int x = scale.nameWidth + kTimelinePixelsPerStep * k;
        if (x > clientRight - kTimelineMenuButtonWidth)
            break;
        RulerTick tick;
        tick.x = x;
        tick.second = k % 10 == d;
        tick.seconds = (scale.origin / 100 + k) / 10;
        ticks.push_back(tick);
    }
    return ticks;
}

} // namespace kv

/*
 * Works out the target of a zoom or flag step from the arguments alone. A flag step searches stop
 * flags and actions separately, then takes the nearer hit.
 */
#include "shell/commands/view_steps.h"

#include <algorithm>

namespace kv {

int ZoomStepIn(int zoom)
{
    switch (zoom) {
    case 25:
        return 50;
    case 100:
        return 200;
    case 200:
    case 400:
        return 400;
    default:
        return 100;
    }
}

int ZoomStepOut(int zoom)
{
    switch (zoom) {
    case 25:
    case 50:
        return 25;
    case 75:
    case 100:
        return 50;
    case 400:
        return 200;
    default:
        return 100;
    }
}

namespace {

int64_t FirstAfter(const std::vector<uint32_t>& times, int64_t t, int64_t none)
{
    // Relies on ascending times, so the first hit is the nearest. A time equal to t is passed
    // over, or a step would stay on the flag it stands on.
    for (uint32_t x : times)
        if (int64_t(x) > t)
            return x;
    return none;
}

int64_t LastBefore(const std::vector<uint32_t>& times, int64_t t, int64_t none)
{
    for (auto it = times.rbegin(); it != times.rend(); ++it)
        if (int64_t(*it) < t)
            return *it;
    return none;
}

} // namespace

int64_t NextFlagPosition(const FlagTimes& times, int64_t position)
{
    const int64_t t = position + times.start;
    // With start 1000, position 500, stop flags at 1500 and 4000 and an action at 3000, t is 1500,
    // the searches give 4000 and 3000, and the result is 2000.
    return std::min(FirstAfter(times.stopFlags, t, times.end), FirstAfter(times.actions, t, times.end))
        - times.start;
}

int64_t PrevFlagPosition(const FlagTimes& times, int64_t position)
{
    const int64_t t = position + times.start;
    return std::max(LastBefore(times.stopFlags, t, times.start), LastBefore(times.actions, t, times.start))
        - times.start;
}

} // namespace kv

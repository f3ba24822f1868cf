/*
 * Finds positions in ascending time lists by binary search and picks step targets from two such
 * lists, frames and cursor samples. The lists must be sorted, or the searches return arbitrary
 * items.
 */
#include "views/time_cursor.h"

#include <algorithm>
#include <optional>

namespace kv::TimeCursor {

namespace {

// Strictly later, so a step from an item's own time moves on: in {0, 100, 200}, t = 100 gives 200.
std::optional<uint32_t> firstAfter(std::span<const uint32_t> times, uint32_t t)
{
    auto it = std::upper_bound(times.begin(), times.end(), t);
    if (it == times.end())
        return std::nullopt;
    return *it;
}

// Strictly earlier: in {0, 100, 200}, t = 100 gives 0 and t = 0 gives nothing.
std::optional<uint32_t> lastBefore(std::span<const uint32_t> times, uint32_t t)
{
    auto it = std::lower_bound(times.begin(), times.end(), t);
    if (it == times.begin())
        return std::nullopt;
    return *(it - 1);
}

} // namespace

int InForce(std::span<const uint32_t> times, uint32_t t)
{
    if (times.empty())
        return -1;
    auto it = std::lower_bound(times.begin(), times.end(), t);
    if (it == times.end())
        return int(times.size()) - 1;
    int i = int(it - times.begin());
    // In {50, 100, 200}, t = 150 finds 200 and steps back to index 1, t = 100 stays at 1, and t =
    // 20 stays at 0 because nothing precedes it.
    if (*it != t && i > 0)
        --i;
    return i;
}

namespace {

// The earlier (or later) of the two times that exist; fallback when neither does.
uint32_t nearer(
    std::optional<uint32_t> frame, std::optional<uint32_t> sample, bool earlier, uint32_t fallback)
{
    if (frame && sample)
        return earlier ? std::min(*frame, *sample) : std::max(*frame, *sample);
    return frame ? *frame : sample ? *sample : fallback;
}

} // namespace

uint32_t StepForward(
    std::span<const uint32_t> frames, std::span<const uint32_t> samples, uint32_t t, uint32_t end)
{
    return nearer(firstAfter(frames, t), firstAfter(samples, t), true, end);
}

uint32_t StepBackward(
    std::span<const uint32_t> frames, std::span<const uint32_t> samples, uint32_t t, uint32_t start)
{
    return nearer(lastBefore(frames, t), lastBefore(samples, t), false, start);
}

uint32_t EndTime(std::span<const uint32_t> frames, std::span<const uint32_t> samples, uint32_t documentEnd)
{
    if (frames.empty())
        return documentEnd;
    // Without samples documentEnd takes part in the maximum, so a later last frame still wins.
    const uint32_t lastSample = samples.empty() ? documentEnd : samples.back();
    return std::max(frames.back(), lastSample);
}

} // namespace kv::TimeCursor

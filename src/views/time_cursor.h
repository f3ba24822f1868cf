// The lookup rules of the play position over the frame and cursor-sample
// times of a recording. Times are absolute ms on the recording clock, and
// every list is in ascending order. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>

namespace kv {

namespace TimeCursor {

// The item in force at t: the first one at t or later, or the one before it
// when its time is not t and there is one before; the last item when none is
// at t or later. -1 for an empty list.
int InForce(std::span<const uint32_t> times, uint32_t t);

// The target of a step forward from t: the earlier of the first frame and
// the first sample later than t, or end when neither exists.
uint32_t StepForward(
    std::span<const uint32_t> frames, std::span<const uint32_t> samples, uint32_t t, uint32_t end);
// The target of a step backward from t: the later of the last frame and the
// last sample earlier than t, or start when neither exists.
uint32_t StepBackward(
    std::span<const uint32_t> frames, std::span<const uint32_t> samples, uint32_t t, uint32_t start);

// The end of the recording as far as "go to the end" jumps: with frames the
// later of the last frame and the last sample (documentEnd when there are no
// samples); without frames documentEnd.
uint32_t EndTime(std::span<const uint32_t> frames, std::span<const uint32_t> samples, uint32_t documentEnd);

} // namespace TimeCursor

} // namespace kv

// The millisecond tick count: a monotonic clock truncated to 32 bits. Compare
// ticks with tickElapsed, which handles the wrap-around after 49.7 days.
#pragma once

#include <cstdint>

namespace kv {

uint32_t GetTickCount();

// Milliseconds from earlier to later, correct across one wrap-around.
constexpr uint32_t tickElapsed(uint32_t earlier, uint32_t later)
{
    return later - earlier;
}

} // namespace kv

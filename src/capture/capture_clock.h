// The clock the capture engine paces frames by: the millisecond tick count
// and a sleep. Tests put in a clock whose sleep only moves its time on.
#pragma once

#include <cstdint>

namespace kv {

class CaptureClock {
public:
    virtual ~CaptureClock() = default;
    virtual uint32_t tick() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
};

// GetTickCount and a real sleep.
CaptureClock& systemCaptureClock();

} // namespace kv

// The clock the capture engine paces frames by: the millisecond tick count
// and a sleep. Tests put in a clock whose sleep only moves its time on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace kv {

class CaptureClock {
public:
    // The longest sleep of a clock that cannot be woken, so that a caller
    // waiting for a stop or a pause is not kept waiting.
    static constexpr uint32_t kSliceMs = 10;

    virtual ~CaptureClock() = default;
    virtual uint32_t tick() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
    // Sleeps for up to ms, returning early once woken() is true after a
    // notification of changed; lock is locked on entry and on return and
    // guards what woken() reads. The caller checks the time and its
    // conditions afterwards. By default a slice of at most kSliceMs.
    virtual void sleepUnlessWoken(uint32_t ms, std::condition_variable& changed,
        std::unique_lock<std::mutex>& lock, const std::function<bool()>& woken);
};

// GetTickCount and a real sleep; sleepUnlessWoken sleeps the whole time
// unless woken.
CaptureClock& systemCaptureClock();

} // namespace kv

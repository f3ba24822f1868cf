/*
 * Waits between frames either in short slices with the caller's lock released, or on a condition
 * variable that can end the wait early.
 */
#include "capture/capture_clock.h"

#include "platform/tick_clock.h"

#include <chrono>
#include <thread>

namespace kv {

void CaptureClock::sleepUnlessWoken(
    uint32_t ms, std::condition_variable&, std::unique_lock<std::mutex>& lock, const std::function<bool()>&)
{
    // Without this, no other thread could change the guarded state during the sleep.
    lock.unlock();
    sleepMs(ms < kSliceMs ? ms : kSliceMs);
    lock.lock();
}

namespace {
class SystemClock : public CaptureClock {
public:
    uint32_t tick() override { return GetTickCount(); }
    void sleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void sleepUnlessWoken(uint32_t ms, std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
        const std::function<bool()>& woken) override
    {
        // Tests woken before waiting, so a condition already true returns at once.
        changed.wait_for(lock, std::chrono::milliseconds(ms), woken);
    }
};
} // namespace

CaptureClock& systemCaptureClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace kv

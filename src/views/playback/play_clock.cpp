#include "views/playback/play_clock.h"

#include "platform/tick_clock.h"

namespace kv {

void StopSignal::Request()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
}

bool StopSignal::IsSet() const
{
    std::lock_guard lock(m_lock);
    return m_stop;
}

bool StopSignal::WaitUntil(std::chrono::steady_clock::time_point when)
{
    std::unique_lock lock(m_lock);
    return m_wake.wait_until(lock, when, [this] { return m_stop; });
}

uint32_t SteadyClock::Now()
{
    return GetTickCount();
}

void SteadyClock::SleepUntil(uint32_t tick, StopSignal& stop)
{
    // A wait is never longer than half the tick range: a larger difference
    // is a tick in the past.
    const uint32_t wait = tick - Now();
    if (wait == 0 || wait > 0x7FFFFFFFu)
        return;
    stop.WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(wait));
}

} // namespace kv

// The clock of in-view playback and the stop request its sleepers wake on.
//
// Ticks are a monotonic millisecond count truncated to 32 bits (compare them
// with tickElapsed). Playback never polls: it asks the clock to sleep until
// the tick of its next event, and a stop request ends the sleep at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kv {

// A stop request shared by the thread that asks and the threads that sleep.
// Thread-safe.
class StopSignal {
public:
    void Request();
    bool IsSet() const;
    // Blocks until the time point or a stop request, whichever comes first;
    // true when stopped.
    bool WaitUntil(std::chrono::steady_clock::time_point when);

private:
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Now() = 0;
    // Returns when Now() has reached tick or the stop request is set. A tick
    // already passed returns at once.
    virtual void SleepUntil(uint32_t tick, StopSignal& stop) = 0;
};

// The system's monotonic clock (GetTickCount). Thread-safe.
class SteadyClock final : public Clock {
public:
    uint32_t Now() override;
    void SleepUntil(uint32_t tick, StopSignal& stop) override;
};

} // namespace kv

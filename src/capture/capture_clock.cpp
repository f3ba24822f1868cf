#include "capture/capture_clock.h"

#include "platform/tick_clock.h"

#include <chrono>
#include <thread>

namespace kv {

namespace {
class SystemClock : public CaptureClock {
public:
    uint32_t tick() override { return GetTickCount(); }
    void sleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
} // namespace

CaptureClock& systemCaptureClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace kv

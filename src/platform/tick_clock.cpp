/*
 * Reads the steady clock in milliseconds, keeping the low 32 bits.
 */
#include "platform/tick_clock.h"

#include <chrono>

namespace kv {

uint32_t GetTickCount()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace kv

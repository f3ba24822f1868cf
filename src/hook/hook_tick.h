// The tick count of the hook library: CLOCK_MONOTONIC milliseconds truncated to
// 32 bits, the same clock as the program's kv::GetTickCount. The library keeps
// its own copy because it links nothing of the program.
#pragma once

#include <cstdint>
#include <ctime>

namespace kv {

inline uint32_t hookTickCount()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

} // namespace kv

/*
 * Counts the processors in the calling thread's affinity mask, else takes the standard library's
 * count, which may be 0.
 */
#include "platform/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kv {

unsigned usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace kv

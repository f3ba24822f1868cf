// Narrows the calling thread to the first processor it may run on; threads
// it starts afterwards inherit that. Returns false when the system refuses.
#pragma once

#include <sched.h>

namespace kvtest {

inline bool narrowThreadToOneProcessor()
{
    cpu_set_t all, one;
    if (sched_getaffinity(0, sizeof all, &all) != 0)
        return false;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

} // namespace kvtest

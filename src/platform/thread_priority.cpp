#include "platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv {

namespace {

// From linux/ioprio.h, which not every C library's headers carry.
constexpr int kIoprioWhoProcess = 1; // with id 0: the calling thread
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;

} // namespace

bool runThisThreadWhenIdle()
{
    // The disk's idle class is a courtesy: a refusal changes nothing else.
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kIoprioClassIdle << kIoprioClassShift);
    sched_param param {};
    param.sched_priority = 0;
    return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0;
}

} // namespace kv

#include "platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv {

namespace {

// From linux/ioprio.h, which not every C library's headers carry.
constexpr int kIoprioWhoProcess = 1; // with a thread's id: that thread
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioNormalLevel = 4;

} // namespace

bool runThisThreadWhenIdle()
{
    // The disk's idle class is a courtesy: a refusal changes nothing else.
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0, kIoprioClassIdle << kIoprioClassShift);
    sched_param param {};
    param.sched_priority = 0;
    return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0;
}

int thisThreadId()
{
    return int(::gettid());
}

bool runThreadNormally(int threadId)
{
    if (threadId <= 0)
        return false;
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, threadId,
        (kIoprioClassBestEffort << kIoprioClassShift) | kIoprioNormalLevel);
    // Linux takes a thread's id where the call names a process.
    sched_param param {};
    param.sched_priority = 0;
    return ::sched_setscheduler(threadId, SCHED_OTHER, &param) == 0;
}

} // namespace kv

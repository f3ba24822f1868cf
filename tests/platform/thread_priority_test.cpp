#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace kv {
namespace {

// The thread that asks runs in the idle classes; the thread that started it
// keeps its own.
TEST(ThreadPriority, OnlyTheCallingThreadRunsWhenIdle)
{
    const int before = sched_getscheduler(0);
    ASSERT_NE(before, SCHED_IDLE);
    int policy = -1;
    long ioClass = -1;
    std::thread([&] {
        ASSERT_TRUE(runThisThreadWhenIdle());
        policy = sched_getscheduler(0);
        ioClass = ::syscall(SYS_ioprio_get, 1, 0) >> 13;
    }).join();
    EXPECT_EQ(policy, SCHED_IDLE);
    EXPECT_EQ(ioClass, 3) << "the disk's idle class";
    EXPECT_EQ(sched_getscheduler(0), before);
}

} // namespace
} // namespace kv

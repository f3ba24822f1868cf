#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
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

// Another thread puts an idle thread back in the normal classes, while it
// runs; the thread that asks keeps its own.
TEST(ThreadPriority, AnotherThreadPutsAnIdleThreadBackToNormal)
{
    std::mutex lock;
    std::condition_variable changed;
    int id = 0;
    bool raised = false;
    int policy = -1;
    long ioClass = -1;
    std::thread idle([&] {
        ASSERT_TRUE(runThisThreadWhenIdle());
        std::unique_lock hold(lock);
        id = thisThreadId();
        changed.notify_all();
        changed.wait(hold, [&] { return raised; });
        policy = sched_getscheduler(0);
        ioClass = ::syscall(SYS_ioprio_get, 1, 0) >> 13;
    });
    bool normal = false;
    {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return id != 0; });
        EXPECT_NE(id, thisThreadId());
        normal = runThreadNormally(id);
        raised = true;
    }
    changed.notify_all();
    idle.join();
    if (!normal)
        GTEST_SKIP() << "this process may not raise a thread's priority";
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(ioClass, 2) << "the disk's normal class";
    EXPECT_FALSE(runThreadNormally(0));
}

} // namespace
} // namespace kv

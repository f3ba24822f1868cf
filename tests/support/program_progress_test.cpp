#include "support/program_progress.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace kvtest {
namespace {

using namespace std::chrono_literals;

// How long an expiring wait took, polled as the waits of the GUI tests do.
std::chrono::steady_clock::duration timeToExpire(ProgramProgress& progress)
{
    const auto start = std::chrono::steady_clock::now();
    while (!progress.expired())
        std::this_thread::sleep_for(20ms);
    return std::chrono::steady_clock::now() - start;
}

TEST(ProgramProgress, TimeCountsOnlyWhileTheProgramIsIdle)
{
    // Work done shows as processor time.
    const long long before = processorTicksOf(getpid());
    ASSERT_GE(before, 0);
    volatile unsigned sink = 0;
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (processorTicksOf(getpid()) == before && std::chrono::steady_clock::now() < limit)
        for (int i = 0; i < 1000000; ++i)
            sink = sink + 1;
    EXPECT_GT(processorTicksOf(getpid()), before);

    // An idle program stalls after the time given, long before the cap.
    const pid_t idle = fork();
    ASSERT_GE(idle, 0);
    if (idle == 0) {
        pause();
        _exit(0);
    }
    ProgramProgress waitOnIdle(idle, 300ms, 60s);
    EXPECT_LT(timeToExpire(waitOnIdle), 30s);
    kill(idle, SIGKILL);
    waitpid(idle, nullptr, 0);

    // A program that is gone has nothing more to show.
    EXPECT_EQ(processorTicksOf(idle), -1);
    ProgramProgress waitOnGone(idle, 300ms, 60s);
    EXPECT_LT(timeToExpire(waitOnGone), 30s);
}

} // namespace
} // namespace kvtest

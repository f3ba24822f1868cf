/*
 * Runs small system programs through runProcess and checks what comes back for odd arguments, a
 * failing exit, a missing program and a time limit.
 */
#include "support/run_process.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

TEST(RunProcess, ArgumentsExitCodesAndTimeLimit)
{
    // Arguments reach the program as they are, with no shell in between.
    ProcessResult echo = runProcess({ "printf", "%s|%s", "a b;c", "$(x) *" });
    EXPECT_TRUE(echo.ok());
    EXPECT_EQ(echo.out, "a b;c|$(x) *");

    ProcessResult failed = runProcess({ "sh", "-c", "echo oops >&2; exit 3" });
    EXPECT_TRUE(failed.started);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.err, "oops\n");
    EXPECT_FALSE(failed.ok());

    EXPECT_FALSE(runProcess({ "kvtest-no-such-program" }).started);

    auto start = std::chrono::steady_clock::now();
    ProcessResult slow = runProcess({ "sleep", "30" }, std::chrono::milliseconds(200));
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.ok());
    // Far below the 30 seconds asked of sleep, yet above the 200 ms limit plus the three seconds
    // before SIGKILL.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
} // namespace kvtest

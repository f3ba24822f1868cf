/*
 * Checks that the logged line is the context, a colon and the error name, and that the call
 * returns the same text it puts in the message log.
 */
#include "capture/grab_error_log.h"

#include "core/util/msglog.h"

#include <gtest/gtest.h>

namespace {

TEST(LogDirectDrawError, LogsTheContextAndTheErrorName)
{
    kv::msglog_free();
    EXPECT_EQ(kv::LogDirectDrawError("screen_shot_dx_step_one [2]", kv::GrabResult::failure("BadMatch", "x")),
        "screen_shot_dx_step_one [2] :BadMatch\n");
    EXPECT_EQ(kv::msglog_entry(0), "screen_shot_dx_step_one [2] :BadMatch\n");
    // A default result has no error name, so nothing follows the colon.
    EXPECT_EQ(kv::LogDirectDrawError("step", kv::GrabResult {}), "step :\n");
    kv::msglog_free();
}

} // namespace

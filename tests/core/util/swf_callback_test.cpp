/*
 * Checks the progress text, where a user-supplied format may ask for more than the two numbers
 * available, and the null callback.
 */
#include "core/util/swf_callback.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(SwfCallback, FormatProgressTable)
{
    struct Case {
        const char* format;
        int position, total;
        const char* expected;
    };
    // The first %d takes the position and the second the total; "%%" gives one percent sign. Other
    // conversions are copied as they stand and use up no number, so in "%s and %n %x %d" the %d
    // still gets the position, 3.
    const Case cases[] = {
        { "Scaling frame %d/%d", 0, 40, "Scaling frame 0/40" },
        { "Scaling frame %d/%d", 7, 40, "Scaling frame 7/40" },
        { "%d%% of %d", 5, 100, "5% of 100" },
        { "", 1, 2, "" },
        { "no numbers", 1, 2, "no numbers" },
        { "%d", 7, 9, "7" },
        { "%d/%d/%d", 1, 2, "1/2/%d" }, // only two numbers exist
        { "%s and %n %x %d", 3, 4, "%s and %n %x 3" }, // never read what is not there
        { "trailing %", 1, 2, "trailing %" },
        { "%d/%d", -1, 2147483647, "-1/2147483647" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatProgress(c.format, c.position, c.total), c.expected);
    }
}

TEST(SwfCallback, NullCallbackIsNeverCancelled)
{
    EXPECT_FALSE(ProgressCancelled(nullptr));
}

} // namespace
} // namespace kv

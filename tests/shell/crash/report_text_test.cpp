/*
 * Checks the text builder of the crash report on caller-owned buffers, then the conversion of
 * seconds to a UTC date and the file name made from such a date. The expected values are fixed
 * strings, except for the dates, which are compared with gmtime_r.
 */
#include "shell/crash/report_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

namespace {

TEST(ReportText, FormatsNumbersWithoutStdio)
{
    char buffer[256];
    kv::ReportText text(buffer, sizeof buffer);
    // The second argument is a minimum width: 0xAB at 8 is padded to 000000AB, while 0x12345 at 2
    // keeps all five digits.
    text.addHex(0xAB, 8).add("|").addHex(0, 2).add("|").addHex(UINT64_MAX, 16).add("|").addHex(0x12345, 2);
    text.add("|").addDec(0).add("|").addDec(-5).add("|").addDec(7, 2).add("|").addDec(INT64_MIN);
    EXPECT_STREQ(text.text(), "000000AB|00|FFFFFFFFFFFFFFFF|12345|0|-5|07|-9223372036854775808");
    EXPECT_FALSE(text.truncated());
}

TEST(ReportText, DropsWhatDoesNotFitAndStaysTerminated)
{
    char buffer[8];
    kv::ReportText text(buffer, sizeof buffer);
    // Eight bytes hold seven characters and the NUL, so the first add is cut to "Call St" and the
    // number adds nothing.
    text.add("Call Stack:").addHex(0xFFFF, 4);
    EXPECT_STREQ(buffer, "Call St");
    EXPECT_EQ(text.size(), 7u);
    EXPECT_TRUE(text.truncated());
}

TEST(ReportText, CivilTimeAgreesWithTheCLibrary)
{
    // Across leap years, century rules and times before 1970.
    for (int64_t seconds = -4'000'000'000LL; seconds < 8'000'000'000LL; seconds += 7'777'777) {
        // The step is 90 days, 29 minutes and 37 seconds, so the time of day moves along with the
        // date.
        const time_t t = static_cast<time_t>(seconds);
        tm expected {};
        ASSERT_TRUE(gmtime_r(&t, &expected));
        const kv::CivilTime civil = kv::CivilFromSeconds(seconds);
        ASSERT_EQ(civil.year, expected.tm_year + 1900) << seconds;
        ASSERT_EQ(civil.month, expected.tm_mon + 1) << seconds;
        ASSERT_EQ(civil.day, expected.tm_mday) << seconds;
        ASSERT_EQ(civil.hour, expected.tm_hour) << seconds;
        ASSERT_EQ(civil.minute, expected.tm_min) << seconds;
        ASSERT_EQ(civil.second, expected.tm_sec) << seconds;
    }
}

TEST(ReportText, FileNameHasNoLeadingZerosOrSeparators)
{
    struct Case {
        kv::CivilTime utc;
        const char* name;
    };
    // Month, day, hour, minute and second follow "bug" unpadded and without the year: 1, 2, 9, 5,
    // 7 gives 12957, and midnight gives three single zeros.
    const Case cases[] = {
        { { 2026, 1, 2, 9, 5, 7 }, "bug12957.txt" },
        { { 2026, 12, 31, 23, 59, 59 }, "bug1231235959.txt" },
        { { 2026, 10, 1, 0, 0, 0 }, "bug101000.txt" },
    };
    for (const Case& c : cases) {
        char buffer[64];
        kv::ReportText name(buffer, sizeof buffer);
        kv::CrashReportFileName(c.utc, "txt", name);
        EXPECT_STREQ(name.text(), c.name);
    }
}

} // namespace

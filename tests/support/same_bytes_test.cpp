/*
 * Checks the failure text of SameBytes on long sequences that differ in one known place, then its
 * handling of strings. Each case alters a copy of the same expected bytes and looks for a fragment
 * of the message.
 */
#include "support/same_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SameBytes, ReportsSizesAndTheFirstDifferenceOnly)
{
    // A mebibyte of one value: any altered byte stands out in the hex window, and printing the
    // whole would far exceed the length limit checked below.
    std::vector<uint8_t> expected(1 << 20, 0x11);
    std::vector<uint8_t> actual = expected;
    EXPECT_TRUE(kvtest::SameBytes(actual, expected));

    struct Case {
        const char* what;
        std::vector<uint8_t> actual;
        std::string message; // part of the failure's text
    };
    std::vector<uint8_t> changed = expected;
    changed[100000] = 0xAB;
    // Every remaining byte matches, so the difference lies at the shorter size, 1048576 - 3 =
    // 1048573.
    std::vector<uint8_t> shorter(expected.begin(), expected.end() - 3);
    std::vector<uint8_t> first = expected;
    // At offset 0 there is no context before the mark, so the window opens with the bracketed
    // byte.
    first[0] = 0;
    const Case cases[] = {
        { "a changed byte", changed,
            "1048576 bytes where 1048576 were expected; first difference at offset 100000 (0x186a0)\n"
            "  actual:   11 11 11 11 11 11 11 11 [AB] 11 11 11 11 11 11 11 11\n"
            "  expected: 11 11 11 11 11 11 11 11 [11] 11 11 11 11 11 11 11 11" },
        { "a shorter sequence", shorter,
            "1048573 bytes where 1048576 were expected; first difference at offset 1048573" },
        { "the first byte", first, "actual:   [00] 11 11" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ::testing::AssertionResult result = kvtest::SameBytes(c.actual, expected);
        ASSERT_FALSE(result);
        const std::string message = result.message();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // Holds the message to a short excerpt, whatever the length of the sequences.
        EXPECT_LT(message.size(), 400u);
    }
    // The end of the shorter sequence is marked.
    EXPECT_NE(
        std::string(kvtest::SameBytes(shorter, expected).message()).find("11 [end]"), std::string::npos);
    // Strings compare as their bytes.
    EXPECT_TRUE(kvtest::SameBytes(std::string("abc"), std::vector<uint8_t> { 'a', 'b', 'c' }));
    EXPECT_FALSE(kvtest::SameBytes(std::string("abc"), std::string("abd")));
}

} // namespace

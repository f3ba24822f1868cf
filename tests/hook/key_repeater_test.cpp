#include "hook/key_repeater.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

// The ticks at which a repeater polled every millisecond from `from` to `to`
// repeats.
std::vector<uint32_t> repeatsBetween(KeyRepeater& r, uint32_t from, uint32_t to)
{
    std::vector<uint32_t> ticks;
    for (uint32_t t = from; t != to; ++t)
        if (r.takeDue(t))
            ticks.push_back(t);
    return ticks;
}

TEST(KeyRepeater, RepeatsAfterDelayThenEveryIntervalUntilRelease)
{
    KeyRepeater r(300, 40);
    r.press(38, true, 1000);
    EXPECT_EQ(r.timeUntilDue(1000), 300u);
    EXPECT_EQ(repeatsBetween(r, 1000, 1421), (std::vector<uint32_t> { 1300, 1340, 1380, 1420 }));
    r.release(38);
    EXPECT_EQ(r.timeUntilDue(1421), std::nullopt);
    EXPECT_TRUE(repeatsBetween(r, 1421, 2000).empty());
}

TEST(KeyRepeater, OnlyTheLastRepeatingKeyRepeats)
{
    KeyRepeater r(100, 10);
    r.press(38, true, 0);
    r.press(50, false, 20); // a modifier does not take the repeat over
    EXPECT_EQ(r.key(), 38u);
    r.press(39, true, 50);
    r.release(38); // releasing the earlier key changes nothing
    EXPECT_EQ(r.key(), 39u);
    EXPECT_EQ(repeatsBetween(r, 50, 171), (std::vector<uint32_t> { 150, 160, 170 }));
}

TEST(KeyRepeater, NoRepeatForNonRepeatingKeyOrZeroInterval)
{
    KeyRepeater r(100, 10);
    r.press(50, false, 0);
    EXPECT_TRUE(repeatsBetween(r, 0, 500).empty());
    KeyRepeater off(100, 0);
    off.press(38, true, 0);
    EXPECT_TRUE(repeatsBetween(off, 0, 500).empty());
}

TEST(KeyRepeater, LateCallerGetsOneRepeatNotABacklog)
{
    KeyRepeater r(100, 10);
    r.press(38, true, 0);
    EXPECT_EQ(r.takeDue(500), 38u);
    EXPECT_EQ(r.takeDue(500), std::nullopt);
    EXPECT_EQ(r.timeUntilDue(500), 10u);
}

TEST(KeyRepeater, WorksAcrossTheTickWrap)
{
    KeyRepeater r(100, 50);
    r.press(38, true, 0xFFFFFFC0u);
    EXPECT_EQ(r.takeDue(0xFFFFFFF0u), std::nullopt);
    EXPECT_EQ(r.timeUntilDue(0xFFFFFFF0u), 52u);
    EXPECT_EQ(r.takeDue(36), 38u); // 0xFFFFFFC0 + 100
    EXPECT_EQ(r.timeUntilDue(36), 50u);
}

} // namespace
} // namespace kv

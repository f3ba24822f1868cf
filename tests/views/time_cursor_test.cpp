#include "views/time_cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace TC = kv::TimeCursor;

TEST(TimeCursor, ItemInForce)
{
    const std::vector<uint32_t> times { 1000, 1200, 1200, 1500 };
    struct Case {
        uint32_t t;
        int expected;
    };
    const Case cases[] = {
        { 0, 0 }, // before the first: the first
        { 1000, 0 }, // exactly
        { 1100, 0 }, // between: the one before
        { 1200, 1 }, // exactly, the first of equal times
        { 1499, 2 }, { 1500, 3 }, { 9000, 3 }, // after the last: the last
    };
    for (const Case& c : cases)
        EXPECT_EQ(TC::InForce(times, c.t), c.expected) << c.t;
    EXPECT_EQ(TC::InForce({}, 100), -1);
}

TEST(TimeCursor, StepsAcrossFramesAndSamplesToTheEnds)
{
    const std::vector<uint32_t> frames { 1000, 1300 };
    const std::vector<uint32_t> samples { 1100, 1200, 1600 };
    struct Case {
        uint32_t t;
        uint32_t forward;
        uint32_t backward;
    };
    const Case cases[] = {
        { 1000, 1100, 500 }, // backward from the first frame: the start
        { 1100, 1200, 1000 },
        { 1200, 1300, 1100 },
        { 1400, 1600, 1300 }, // after the last frame, before the last sample
        { 1600, 2000, 1300 }, // after both: the end
        { 1900, 2000, 1600 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TC::StepForward(frames, samples, c.t, 2000), c.forward) << c.t;
        EXPECT_EQ(TC::StepBackward(frames, samples, c.t, 500), c.backward) << c.t;
    }
    EXPECT_EQ(TC::StepForward({}, {}, 700, 2000), 2000u);
    EXPECT_EQ(TC::StepBackward({}, {}, 700, 500), 500u);
}

TEST(TimeCursor, EndTime)
{
    EXPECT_EQ(TC::EndTime(std::vector<uint32_t> { 100, 900 }, std::vector<uint32_t> { 1200 }, 3000), 1200u);
    EXPECT_EQ(TC::EndTime(std::vector<uint32_t> { 100, 900 }, std::vector<uint32_t> { 500 }, 3000), 900u);
    // No samples: the document's end stands in for the last sample.
    EXPECT_EQ(TC::EndTime(std::vector<uint32_t> { 100, 900 }, {}, 3000), 3000u);
    EXPECT_EQ(TC::EndTime({}, std::vector<uint32_t> { 500 }, 3000), 3000u);
}

} // namespace

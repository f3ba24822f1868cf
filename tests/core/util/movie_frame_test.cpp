#include "core/util/movie_frame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

TEST(TimeToFrame, MapsTimesByPlaySpeedAndHoldsEarlyAndFarTimesInRange)
{
    struct Case {
        uint32_t time, start;
        double scale;
        uint32_t offset, frame;
    } cases[] = {
        { 0, 0, 1, 0, 0 },
        { 100, 0, 1, 0, 1 },
        { 150, 0, 1, 0, 1 },
        { 200, 0, 1, 0, 2 },
        { 100, 0, 0.5, 0, 0 },
        { 200, 0, 0.5, 0, 1 },
        { 300, 0, 0.5, 0, 1 },
        { 200, 0, 1, 1, 3 },
        { 1000, 1000, 1, 0, 0 },
        { 900, 1000, 1, 0, 0 }, // before the start: the start, not 2^32 ms later
        { 0, 1000, 1, 1, 1 },
        // Play speed 0.3: 300 ms are ten frames, as the recorded frames count
        // them (dividing by 100 × 0.3 instead would give nine).
        { 300, 0, TimeScaleOf(0.3), 0, 10 },
        { 4000000000u, 0, 1, 0, 40000000 },
        { 4000000000u, 0, 1000, 0, kLastMovieFrame }, // beyond any movie
        { 100, 0, 1, kLastMovieFrame, kLastMovieFrame },
        { 100, 0, std::nan(""), 0, kLastMovieFrame },
        { 1000, 0, -1, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeToFrame(c.time, c.start, c.scale, c.offset), c.frame)
            << c.time << " from " << c.start << " × " << c.scale;
}

TEST(TimeToFrame, TimeScaleIsTheInverseOfAPositivePlaySpeed)
{
    EXPECT_EQ(TimeScaleOf(2.0), 0.5);
    EXPECT_EQ(TimeScaleOf(1.0), 1.0);
    EXPECT_EQ(TimeScaleOf(0.0), 1.0);
    EXPECT_EQ(TimeScaleOf(-3.0), 1.0);
}

} // namespace
} // namespace kv

#include "views/timeline/timeline_scale.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(TimelineScale, TimesAndPixelsConvertBothWays)
{
    struct Case {
        int32_t origin;
        int nameWidth;
        int64_t t;
        int x;
    } cases[] = {
        { 0, 152, 0, 158 }, { 0, 152, 100, 170 }, { 0, 152, 150, 176 },
        { 0, 152, 99, 169 }, // 11.88 truncated
        { 1000, 152, 900, 146 }, { 1000, 200, 1000, 206 },
        { 0, 152, -50, 152 }, // toward zero: 152 + 6 − 6 = 152
    };
    for (const Case& c : cases) {
        TimelineScale s { c.origin, c.nameWidth };
        EXPECT_EQ(s.XOf(c.t), c.x) << c.t;
    }
    TimelineScale s { 1000, 152 };
    // A press picks the 100-ms step under the pointer; left of the ruler gives 0.
    EXPECT_EQ(s.PressTimeAt(158), 1000);
    EXPECT_EQ(s.PressTimeAt(169), 1000);
    EXPECT_EQ(s.PressTimeAt(170), 1100);
    EXPECT_EQ((TimelineScale { 0, 152 }.PressTimeAt(100)), 0);
    EXPECT_EQ(s.DragTimeAt(152 + 12), 1100);
}

TEST(TimelineScale, PositionPagesTheRulerAtEitherEnd)
{
    // A strip 800 wide with a 16-pixel scroll bar: R = 784.
    constexpr int R = 784;
    struct Case {
        int32_t origin;
        int32_t position;
        bool range;
        bool pages;
        int32_t newOrigin;
    } cases[] = {
        { 0, 0, false, false, 0 }, { 0, 4900, false, false, 0 }, // x = 746, + 32 = 778 <= 784
        { 0, 5000, false, true, 5000 }, // x = 758, + 32 > 784
        { 0, 5000, true, false, 0 }, // a range end pages only at x >= R
        { 0, 5200, true, false, 0 }, // x = 782 < R
        { 0, 5300, true, true, 5300 }, // x = 794 >= R
        { 10000, 9900, false, true, 9900 - (R - 152) * 100 / 12 },
        { 10000, 10000, false, false, 0 }, // x = 158 > 152
    };
    for (const Case& c : cases) {
        TimelineScale s { c.origin, 152 };
        int32_t origin = 0;
        EXPECT_EQ(PagePosition(s, c.position, R, c.range, origin), c.pages) << c.position;
        if (c.pages) {
            EXPECT_EQ(origin, c.newOrigin) << c.position;
        }
    }
}

// The ruler scrolls no further than to show the recording's last step 32
// pixels before its right limit, where it would page again.
TEST(TimelineScale, TheOriginStopsWhereTheRecordingsEndShows)
{
    constexpr int R = 784; // 49 steps fit: (784 - 152 - 38) / 12
    struct Case {
        int nameWidth;
        int64_t length;
        int rightLimit;
        int32_t max;
    } cases[] = {
        { 152, 60000, R, 60000 - 4900 }, { 152, 60050, R, 60000 - 4900 }, // the last whole step counts
        { 152, 4900, R, 0 }, // fits
        { 152, 5000, R, 100 }, { 152, 0, R, 0 }, { 300, 60000, R, 60000 - (R - 300 - 38) / 12 * 100 },
        { 152, 3000, 100, 3000 }, // no room at all: the end at the left end
    };
    for (const Case& c : cases) {
        const TimelineScale s { 0, c.nameWidth };
        const int32_t max = MaxTimelineOrigin(s, c.length, c.rightLimit);
        EXPECT_EQ(max, c.max) << c.length << " in " << c.rightLimit;
        // There the end does not page the ruler; one step less would.
        if (c.length >= 100 && c.max > 0 && c.rightLimit > 200) {
            int32_t paged = 0;
            const int32_t end = TimelineStep(c.length);
            EXPECT_FALSE(PagePosition({ max, c.nameWidth }, end, c.rightLimit, false, paged)) << c.length;
            EXPECT_TRUE(PagePosition({ max - 100, c.nameWidth }, end, c.rightLimit, false, paged))
                << c.length;
        }
    }
}

TEST(TimelineScale, NameColumnStaysBetween152And100BeforeTheRightEdge)
{
    EXPECT_EQ(ClampNameWidth(10, 800), 152);
    EXPECT_EQ(ClampNameWidth(300, 800), 300);
    EXPECT_EQ(ClampNameWidth(790, 800), 700);
}

TEST(TimelineScale, RulerMarksWholeSecondsWhereverTheOriginLies)
{
    const auto atZero = RulerTicks({ 0, 152 }, 400);
    ASSERT_EQ(atZero.size(), size_t((400 - 16 - 152) / 12 + 1));
    EXPECT_EQ(atZero[0].x, 152);
    EXPECT_TRUE(atZero[0].second);
    EXPECT_EQ(atZero[0].seconds, 0);
    EXPECT_FALSE(atZero[1].second);
    EXPECT_TRUE(atZero[10].second);
    EXPECT_EQ(atZero[10].seconds, 1);

    // Origin 2.3 s: the first whole second is 3 s, seven ticks on.
    const auto shifted = RulerTicks({ 2300, 152 }, 400);
    for (size_t k = 0; k < shifted.size(); ++k)
        EXPECT_EQ(shifted[k].second, k % 10 == 7) << k;
    EXPECT_EQ(shifted[7].seconds, 3);
}

TEST(TimelineScale, StepsRoundTowardZeroAndClampNegatives)
{
    EXPECT_EQ(TimelineStep(-1), 0);
    EXPECT_EQ(TimelineStep(199), 100);
    EXPECT_EQ(TimelineStep(200), 200);
    EXPECT_EQ(TimelineStep(int64_t(1) << 40), INT32_MAX - INT32_MAX % 100);
}

} // namespace
} // namespace kv

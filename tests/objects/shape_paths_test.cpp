// The outline polygons of lines and the radius a rounded rectangle takes.
#include "objects/shape_paths.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using Points = std::vector<Point>;

TEST(LineOutlinePolygon, ShaftAndHeadsAroundTheSegment)
{
    struct Case {
        const char* name;
        Point from, to;
        int32_t width, type;
        Points expected;
    };
    const Case cases[] = {
        { "plain, width 4, rightwards", { 10, 20 }, { 110, 20 }, 4, LINE_PLAIN,
            { { 10, 22 }, { 10, 18 }, { 110, 18 }, { 110, 22 } } },
        { "plain, width 1: half a pixel each side, cut toward zero", { 10, 20 }, { 110, 20 }, 1, LINE_PLAIN,
            { { 10, 20 }, { 10, 19 }, { 110, 19 }, { 110, 20 } } },
        // Width 1 draws its head as width 2: 12 long, wings 4 from the axis.
        { "arrow at the start, width 1", { 20, 50 }, { 120, 50 }, 1, LINE_ARROW_START,
            { { 32, 50 }, { 32, 54 }, { 20, 50 }, { 32, 46 }, { 32, 49 }, { 120, 49 }, { 120, 50 } } },
        { "arrows at both ends, width 3, downwards", { 40, 0 }, { 40, 100 }, 3, LINE_ARROWS_BOTH,
            { { 38, 18 }, { 34, 18 }, { 40, 0 }, { 46, 18 }, { 41, 18 }, { 41, 82 }, { 46, 82 }, { 40, 100 },
                { 34, 82 }, { 38, 82 } } },
        { "points that coincide", { 5, 5 }, { 5, 5 }, 2, LINE_PLAIN, {} },
        { "line type 3", { 0, 0 }, { 50, 0 }, 2, 3, {} },
        { "negative line type", { 0, 0 }, { 50, 0 }, 2, -1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LineOutlinePolygon(c.from, c.to, c.width, c.type), c.expected);
    }
}

TEST(FittedCornerRadius, ShrinksToHalfTheShorterSide)
{
    EXPECT_EQ(FittedCornerRadius(20, 100, 30), 15); // 30 pixels high
    EXPECT_EQ(FittedCornerRadius(20, 100, 40), 20);
    EXPECT_EQ(FittedCornerRadius(20, 25, 100), 12); // a narrow one: its corners never cross
    EXPECT_EQ(FittedCornerRadius(20, 100, -31), 15);
}

} // namespace
} // namespace kv

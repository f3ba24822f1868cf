// The note's outline geometry: pointer positions, the straight callout and
// selection polygons, and the rounded callout path.
#include "objects/note_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

std::vector<Point> points(const std::array<Point, 7>& p)
{
    return { p.begin(), p.end() };
}

TEST(NoteGeometry, PointerPositions)
{
    struct Case {
        int tipX, tipY, position;
    };
    // Body (100, 100)-(300, 200), midX 200, midY 150.
    const Case cases[] = {
        { 150, 300, 6 }, // below, left of centre
        { 250, 300, 5 },
        { 400, 120, 3 }, // right, above midY
        { 400, 180, 4 },
        { 310, 90, 2 }, // |x - R| = |y - T|: the top wins
        { 320, 90, 3 },
        { 300, 50, 2 }, // x = R counts as within the width
        { 50, 120, 8 },
        { 50, 150, 8 }, // y = midY on the left: upper half
        { 50, 160, 7 },
        { 90, 90, 1 }, // above-left, equal distances: the top
        { 80, 90, 8 },
        { 90, 220, 6 },
        { 70, 220, 7 },
        { 150, 120, 8 }, // inside the body: folds back
        { 250, 160, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tipX << ", " << c.tipY);
        EXPECT_EQ(NotePointerPosition(100, 100, 300, 200, c.tipX, c.tipY), c.position);
        // Corners in any order.
        EXPECT_EQ(NotePointerPosition(300, 200, 100, 100, c.tipX, c.tipY), c.position);
    }
}

TEST(NoteGeometry, StraightAndSelectionPolygons)
{
    EXPECT_EQ(points(NoteCalloutPolygon(100, 100, 300, 200, 150, 300, 6)),
        (std::vector<Point> { { 100, 100 }, { 300, 100 }, { 300, 200 }, { 180, 200 }, { 150, 300 },
            { 130, 200 }, { 100, 200 } }));
    EXPECT_EQ(points(NoteCalloutPolygon(100, 100, 300, 200, 400, 120, 3)),
        (std::vector<Point> { { 100, 100 }, { 300, 100 }, { 300, 115 }, { 400, 120 }, { 300, 140 },
            { 300, 200 }, { 100, 200 } }));
    // Selection: percentages of the extent less 6, the farther base point 6 on.
    EXPECT_EQ(points(NoteSelectionPolygon(97, 97, 303, 203, 150, 300, 6)),
        (std::vector<Point> { { 97, 97 }, { 303, 97 }, { 303, 203 }, { 177 + 6, 203 }, { 150, 300 },
            { 127, 203 }, { 97, 203 } }));
}

TEST(NoteGeometry, RoundedPath)
{
    // 100 wide, position 1: 15 % is 15, below 17, so base point 1 keeps 16
    // from the corner; base point 2 at 40 %.
    const BezPath path = NoteRoundedPath(0, 0, 100, 80, 20, -50, 1);
    ASSERT_EQ(path.size(), 12u);
    EXPECT_EQ(path[0].code, ART_MOVETO);
    EXPECT_DOUBLE_EQ(path[0].x3, 16);
    EXPECT_DOUBLE_EQ(path[1].x3, 16);
    EXPECT_DOUBLE_EQ(path[2].y3, -50);
    EXPECT_DOUBLE_EQ(path[3].x3, 40);
    int curves = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i].code == ART_CURVETO) {
            ++curves;
            // The control point is a body corner; the curve ends 16 from it.
            EXPECT_TRUE(path[i].x2 == 0 || path[i].x2 == 100);
            EXPECT_TRUE(path[i].y2 == 0 || path[i].y2 == 80);
        }
    EXPECT_EQ(curves, 4);
    // The path ends where it started.
    EXPECT_DOUBLE_EQ(path[11].x3, path[0].x3);
    EXPECT_DOUBLE_EQ(path[11].y3, path[0].y3);

    // Position 7 on a body 20 high: both base points are min(..., B - 16).
    const BezPath low = NoteRoundedPath(0, 0, 200, 20, -40, 19, 7);
    EXPECT_DOUBLE_EQ(low[0].y3, 4);
    EXPECT_DOUBLE_EQ(low[1].y3, 4);
    EXPECT_DOUBLE_EQ(low[3].y3, 4);
}

} // namespace
} // namespace kv

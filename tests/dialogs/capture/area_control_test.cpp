#include "dialogs/capture/area_control.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

using Pointer = AreaControl::Pointer;

// Hit tests of the area (100, 100)-(500, 400) stored in each corner order:
// a handle drives the stored coordinates on its side.
TEST(AreaControl, HandlesDriveTheStoredCoordinatesOnTheirSide)
{
    const struct {
        int x, y; // pointer
        int ab, aNotB, notAB, neither; // codes by the corners' order
    } table[] = {
        { 100, 100, 0, 2, 1, 3 }, // top left
        { 494, 100, 1, 3, 0, 2 }, // top right square starts at R - 6
        { 100, 394, 2, 0, 3, 1 },
        { 499, 399, 3, 1, 2, 0 },
        { 297, 100, 4, 5, 4, 5 }, // top middle: (L + (R - L - 6) / 2) = 297
        { 302, 399, 5, 4, 5, 4 },
        { 105, 247, 6, 6, 7, 7 }, // left middle: T + (B - T - 6) / 2 = 247
        { 494, 252, 7, 7, 6, 6 },
    };
    for (const auto& row : table) {
        const int expected[4] = { row.ab, row.aNotB, row.notAB, row.neither };
        const int corners[4][4] = { { 100, 100, 500, 400 }, { 100, 400, 500, 100 }, { 500, 100, 100, 400 },
            { 500, 400, 100, 100 } };
        for (int order = 0; order < 4; ++order) {
            AreaControl area;
            area.SetArea(corners[order][0], corners[order][1], corners[order][2], corners[order][3]);
            EXPECT_TRUE(area.HitTest(row.x, row.y)) << row.x << "," << row.y;
            EXPECT_EQ(area.handle(), expected[order]) << row.x << "," << row.y << " order " << order;
        }
    }
}

TEST(AreaControl, SquaresExcludeTheirRightAndBottomEdgesAndTheOkButtonHasItsOwnCode)
{
    AreaControl area;
    area.SetArea(100, 100, 500, 400);
    EXPECT_FALSE(area.HitTest(106, 100)); // just right of the top-left square
    EXPECT_EQ(area.handle(), AreaControl::kNothing);
    EXPECT_FALSE(area.HitTest(500, 400)); // outside: the area's own right and bottom edges
    // OK button: (100 + (400 - 64) / 2, 100 + (300 - 32) / 2) = (268, 234), 64 × 32.
    EXPECT_EQ(AreaControl::OkButtonRect(area.normalized()), Rect::fromSize(268, 234, 64, 32));
    EXPECT_FALSE(area.HitTest(268, 234));
    EXPECT_EQ(area.handle(), AreaControl::kOkButton);
    EXPECT_TRUE(area.DragTo(0, 0)); // holding the button's place moves nothing
    EXPECT_EQ(area.GetArea(), (std::array<int, 4> { 100, 100, 500, 400 }));
    EXPECT_FALSE(area.HitTest(332, 266)); // just past the button's right and bottom edges
    EXPECT_EQ(area.handle(), AreaControl::kNothing);
    EXPECT_FALSE(area.DragTo(10, 10));
}

TEST(AreaControl, DraggingAHandleAcrossTheOppositeSideTurnsTheAreaInsideOut)
{
    AreaControl area;
    area.SetArea(100, 100, 500, 400);
    ASSERT_TRUE(area.HitTest(100, 247)); // left side
    EXPECT_TRUE(area.DragTo(600, 300));
    EXPECT_FALSE(area.EndDrag(600, 300));
    EXPECT_EQ(area.GetArea(), (std::array<int, 4> { 600, 100, 500, 400 }));
    EXPECT_EQ(area.normalized(), (Rect { 500, 100, 600, 400 }));
    // The inside-out area's left handle now drives x2.
    ASSERT_TRUE(area.HitTest(500, 247));
    EXPECT_EQ(area.handle(), 7);
}

TEST(AreaControl, PointerShapesFollowWhatLiesUnderThePointerWithoutTakingIt)
{
    AreaControl area;
    area.SetArea(100, 100, 500, 400);
    ASSERT_TRUE(area.HitTest(494, 394)); // holds the bottom-right corner
    EXPECT_EQ(area.ChooseCursor(100, 100), Pointer::SizeNwSe);
    EXPECT_EQ(area.ChooseCursor(494, 100), Pointer::SizeNeSw);
    EXPECT_EQ(area.ChooseCursor(297, 100), Pointer::SizeNs);
    EXPECT_EQ(area.ChooseCursor(100, 250), Pointer::SizeWe);
    EXPECT_EQ(area.ChooseCursor(300, 250), Pointer::Hand);
    EXPECT_EQ(area.ChooseCursor(20, 20), Pointer::Cross);
    EXPECT_EQ(area.handle(), 3);
    // A narrow area still gets its whole button, overlapping its sides.
    EXPECT_EQ(AreaControl::OkButtonRect({ 100, 100, 120, 110 }), Rect::fromSize(78, 89, 64, 32));
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// The overlay covers the whole desktop, every screen of it.
TEST(OverlayRect, CoversEveryScreen)
{
    const struct {
        const char* desktop;
        std::vector<Rect> screens;
        Rect want;
    } table[] = {
        { "one screen", { { 0, 0, 1920, 1080 } }, { 0, 0, 1920, 1080 } },
        { "two side by side", { { 0, 0, 1920, 1080 }, { 1920, 0, 3200, 1024 } }, { 0, 0, 3200, 1080 } },
        { "the second one lower and to the left of the first's right",
            { { 0, 0, 1280, 1024 }, { 640, 1024, 2560, 2104 } }, { 0, 0, 2560, 2104 } },
        { "no screens", {}, {} },
    };
    for (const auto& row : table)
        EXPECT_EQ(OverlayRectOf(row.screens), row.want) << row.desktop;
}

} // namespace
} // namespace kv

/*
 * Checks the arithmetic behind resizing the canvas and scaling the movie, without opening a
 * window. Anchors and grid cells are numbered 0 to 8 row by row from the top left, so 4 is the
 * centre and 8 the bottom right. The cases are mostly independent calls, but the ApplyCanvasSize
 * test keeps one document throughout, so the order of its calls matters.
 */
#include "views/canvas/canvas_size.h"

#include "core/document/glimpser.h"

#include <gtest/gtest.h>

namespace {

using kv::Rect;

TEST(CanvasSize, AnchorsMoveTheSidesAwayFromTheAnchor)
{
    const Rect movie { 100, 200, 300, 400 };
    struct Case {
        int anchor;
        int W, H;
        Rect expected;
    };
    // Anchor 3 holds the left side and the vertical middle: of 20 x 10, all 20 go to the right and
    // 5 each above and below. Truncated halves make anchor 4 turn a width of 200 plus 7 into 206.
    const Case cases[] = {
        { 0, 20, 10, { 100, 200, 320, 410 } },
        { 1, 20, 10, { 90, 200, 310, 410 } },
        { 2, 20, 10, { 80, 200, 300, 410 } },
        { 3, 20, 10, { 100, 195, 320, 405 } },
        { 4, 7, 7, { 97, 197, 303, 403 } }, // halves are truncated: 3 on each side
        { 4, -7, -7, { 103, 203, 297, 397 } },
        { 5, 20, 10, { 80, 195, 300, 405 } },
        { 6, 20, 10, { 100, 190, 320, 400 } },
        { 7, 20, -10, { 90, 210, 310, 400 } },
        { 8, -20, 10, { 120, 190, 300, 400 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::AnchoredCanvas(movie, c.anchor, c.W, c.H), c.expected) << "anchor " << c.anchor;
}

TEST(CanvasSize, TheCanvasAlwaysHoldsTheRecording)
{
    kv::glimpser doc;
    doc.capture_rect = { 0, 0, 200, 100 };
    doc.canvas_rect = { 10, 0, 150, 120 }; // misses part of the recording
    // Fitting happens even when nothing changes.
    EXPECT_TRUE(kv::ApplyCanvasSize(doc, 0, 0, 0));
    // The union of both rectangles: left and right come from the recording, the bottom at 120 from
    // the canvas.
    EXPECT_EQ(doc.canvas_rect, (Rect { 0, 0, 200, 120 }));
    // Smaller than the recording in either direction: refused, canvas kept.
    EXPECT_FALSE(kv::ApplyCanvasSize(doc, 0, -1, 0));
    // The extra width does not help: a height of 80 cannot hold the recording's 100.
    EXPECT_FALSE(kv::ApplyCanvasSize(doc, 4, 40, -40));
    EXPECT_FALSE(kv::ApplyCanvasSize(doc, 8, -1000, -1000));
    EXPECT_EQ(doc.canvas_rect, (Rect { 0, 0, 200, 120 }));
    // Starts from the fitted canvas, as the refused calls left no trace; all the growth goes to
    // the left and top.
    EXPECT_TRUE(kv::ApplyCanvasSize(doc, 8, 30, 20));
    EXPECT_EQ(doc.canvas_rect, (Rect { -30, -20, 200, 120 }));
}

TEST(CanvasSize, GridArrowsPointAwayWhenGrowingAndTowardWhenShrinking)
{
    // Anchor 4: every neighbour points away from the centre.
    const int away[9] = { 0, 1, 2, 3, 9, 4, 5, 6, 7 };
    for (int cell = 0; cell < 9; ++cell) {
        EXPECT_EQ(kv::CanvasArrowPicture(4, cell, 5, 5), away[cell]) << cell;
        // Pictures 0 to 7 are the arrows in reading order without the centre, so 7 - k is the
        // opposite of k: 0 turns into 7, 3 into 4. 9 means no arrow and stays 9.
        EXPECT_EQ(kv::CanvasArrowPicture(4, cell, -5, -5), away[cell] == 9 ? 9 : 7 - away[cell]) << cell;
    }
    // Wider but lower: no diagonals, left/right as when growing, up/down reversed.
    EXPECT_EQ(kv::CanvasArrowPicture(4, 0, 5, -5), 9);
    EXPECT_EQ(kv::CanvasArrowPicture(4, 3, 5, -5), 3);
    EXPECT_EQ(kv::CanvasArrowPicture(4, 1, 5, -5), 6);
    // Narrower but higher: the other way round.
    EXPECT_EQ(kv::CanvasArrowPicture(4, 3, -5, 5), 4);
    EXPECT_EQ(kv::CanvasArrowPicture(4, 1, -5, 5), 1);
    EXPECT_EQ(kv::CanvasArrowPicture(4, 8, -5, 5), 9);
    // The anchor cell and cells that are not neighbours show nothing.
    EXPECT_EQ(kv::CanvasArrowPicture(0, 0, 5, 5), 9);
    EXPECT_EQ(kv::CanvasArrowPicture(0, 8, 5, 5), 9);
    // The position relative to the anchor decides: cell 7 is left of anchor 8 and gets picture 3,
    // while below anchor 4 it gets 6.
    EXPECT_EQ(kv::CanvasArrowPicture(8, 7, 5, 5), 3);
}

TEST(CanvasSize, ChangeTextAndTypedNumbers)
{
    EXPECT_EQ(kv::CanvasChangeText(0), "+0");
    EXPECT_EQ(kv::CanvasChangeText(7), "+7");
    EXPECT_EQ(kv::CanvasChangeText(-12), "-12");
    EXPECT_EQ(kv::DialogNumber("640"), 640);
    EXPECT_EQ(kv::DialogNumber(" -3 "), -3);
    // The whole text has to be a number; trailing letters, an empty field and a value too large
    // for an int give 0.
    EXPECT_EQ(kv::DialogNumber("12px"), 0);
    EXPECT_EQ(kv::DialogNumber(""), 0);
    EXPECT_EQ(kv::DialogNumber("99999999999"), 0);
}

TEST(MovieSize, LinkedFieldsFollowEachOther)
{
    const kv::Size base { 640, 480 };
    const kv::ScaleFields start { 640, 480, 100, 100 };
    struct Case {
        const char* what;
        kv::ScaleFields got;
        kv::ScaleFields expected;
    };
    // Results are truncated: a width of 100 out of 640 is 15.6 %, given as 15, and a height of 100
    // gives a width of 133.3, given as 133. Unconstrained, the other direction keeps its values.
    const Case cases[] = {
        { "50% width, constrained", kv::ScaleWidthPercentTyped(start, base, 50, true), { 320, 240, 50, 50 } },
        { "50% width, free", kv::ScaleWidthPercentTyped(start, base, 50, false), { 320, 480, 50, 100 } },
        { "33% height, constrained", kv::ScaleHeightPercentTyped(start, base, 33, true),
            { 211, 158, 33, 33 } },
        { "width 100, constrained", kv::ScaleWidthTyped(start, base, 100, true), { 100, 75, 15, 15 } },
        { "height 100, constrained", kv::ScaleHeightTyped(start, base, 100, true), { 133, 100, 20, 20 } },
        { "height 100, free", kv::ScaleHeightTyped(start, base, 100, false), { 640, 100, 100, 20 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.width, c.expected.width) << c.what;
        EXPECT_EQ(c.got.height, c.expected.height) << c.what;
        EXPECT_EQ(c.got.widthPercent, c.expected.widthPercent) << c.what;
        EXPECT_EQ(c.got.heightPercent, c.expected.heightPercent) << c.what;
    }
    // An empty recorded area gives 0 %, never a division by zero.
    EXPECT_EQ(kv::ScaleWidthTyped(start, { 0, 0 }, 100, true).widthPercent, 0);

    // One side out of range is enough to refuse: 1 is too small and 5000 too large, whatever the
    // other side is.
    EXPECT_FALSE(kv::IsMovieSizeAccepted(1, 100));
    EXPECT_FALSE(kv::IsMovieSizeAccepted(100, 5000));
    EXPECT_TRUE(kv::IsMovieSizeAccepted(2, 4096));
}

} // namespace

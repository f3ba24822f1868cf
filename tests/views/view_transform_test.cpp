/*
 * Checks the arithmetic that carries points and rectangles between the view's client area, the
 * recording and the crop rectangle, with fixed numbers worked out in advance. One helper builds a
 * transform whose movie surrounds the capture area on all four sides and which is scrolled, so
 * that offset, scroll, border and zoom all enter each result. The limits on size and zoom are
 * tested right at their edges.
 */
#include "views/view_transform.h"

#include <gtest/gtest.h>

namespace {

using kv::Point;
using kv::Rect;
using kv::ViewTransform;

ViewTransform largerCanvas(int zoom)
{
    ViewTransform t;
    t.capture = { 100, 50, 500, 350 };
    t.movie = { 60, 20, 560, 400 }; // the canvas reaches past the capture area
    t.zoom = zoom;
    t.scroll = { 7, 3 };
    return t;
}

TEST(ViewTransform, MapsBetweenClientAndRecordingTruncatingTowardZero)
{
    struct Case {
        int zoom;
        Point offset;
        Point origin;
        Point client;
        Point recorded; // of client
        Point q;
        Point qOnClient;
    };
    // Fractions are cut toward zero, whatever the sign. At 25 % the picture's top lies at client y
    // 20 and 50 scales to 12.5, so the origin's y is 7.5, cut to 7; at 333 % it is 112 - 166.5 =
    // -54.5, cut to -54.
    const Case cases[] = {
        { 25, { -10, -7 }, { -6, 7 }, { 20, 20 }, { 104, 50 }, { 200, 100 }, { 44, 32 } },
        { 100, { -40, -30 }, { -51, -7 }, { 49, 47 }, { 100, 54 }, { 200, 100 }, { 149, 93 } },
        { 333, { -133, -99 }, { -191, -54 }, { 0, 0 }, { 58, 17 }, { 200, 100 }, { 475, 279 } },
    };
    for (const Case& c : cases) {
        const ViewTransform t = largerCanvas(c.zoom);
        EXPECT_EQ(t.MovieOffset(), c.offset) << c.zoom;
        EXPECT_EQ(t.Origin(), c.origin) << c.zoom;
        EXPECT_EQ(t.ClientToDocument(c.client), c.recorded) << c.zoom;
        EXPECT_EQ(t.DocumentToClient(c.q), c.qOnClient) << c.zoom;
    }
    const ViewTransform t = largerCanvas(100);
    // At 100 % the capture corner lands exactly where the picture starts.
    EXPECT_EQ(t.DocumentToClient(t.capture.topLeft()), t.PictureOnClient().topLeft());
    EXPECT_EQ(t.PictureOnClient(), Rect::fromSize(49, 43, 400, 300));
    EXPECT_EQ(t.MovieOnClient(), Rect::fromSize(9, 13, 500, 380));
    // The 500 x 380 movie is 125 x 95 at 25 %; the scroll size adds 32 to the width and 72 to the
    // height.
    EXPECT_EQ(largerCanvas(25).ScrollSizes(), (kv::Size { 157, 167 }));
}

TEST(ViewTransform, CropRectanglesAndLimits)
{
    const ViewTransform t = largerCanvas(100);
    const Rect crop { 10, 10, 50, 50 };
    // Crop rectangles count from the movie's corner, here at client (9, 13), not from the
    // capture's corner.
    EXPECT_EQ(t.CropToClient(crop), (Rect { 19, 23, 59, 63 }));
    EXPECT_EQ(t.ClientToCrop(t.CropToClient(crop)), crop);

    EXPECT_TRUE(ViewTransform::CaptureFits({ 0, 0, 9000, 9000 }));
    EXPECT_FALSE(ViewTransform::CaptureFits({ 0, 0, 9001, 10 }));
    EXPECT_FALSE(ViewTransform::CaptureFits({ 0, 0, 10, 9001 }));
    for (int z : { 0, 1000, -5 })
        EXPECT_FALSE(ViewTransform::ValidZoom(z)) << z;
    for (int z : { 1, 999 })
        EXPECT_TRUE(ViewTransform::ValidZoom(z)) << z;
    // The limit applies to the zoomed size: 1000 pixels at 900 % make exactly 9000, which still
    // fits, and 901 % makes 9010.
    ViewTransform wide;
    wide.movie = { 0, 0, 1000, 100 };
    EXPECT_TRUE(wide.MovieFitsAt(900));
    EXPECT_FALSE(wide.MovieFitsAt(901));
}

} // namespace

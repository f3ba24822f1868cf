#include "views/crop/crop_edges.h"

#include <gtest/gtest.h>

namespace {

using kv::Point;
using kv::Rect;

TEST(CropEdges, HitBandsAndTheirOrder)
{
    const Rect crop { 10, 20, 110, 80 };
    const Point offset { 16, 16 }; // client = crop + 16
    struct Case {
        Point p;
        int edge;
    };
    const Case cases[] = {
        { { 60, 34 }, kv::kCropTop }, // 2 above the top line (36)
        { { 60, 37 }, kv::kCropTop }, // 1 below
        { { 60, 38 }, kv::kCropNone }, // 2 below: outside the band
        { { 60, 33 }, kv::kCropNone },
        { { 500, 36 }, kv::kCropTop }, // the band runs across the whole client
        { { 60, 96 }, kv::kCropBottom },
        { { 24, 60 }, kv::kCropLeft },
        { { 27, 60 }, kv::kCropLeft },
        { { 28, 60 }, kv::kCropNone },
        { { 126, 60 }, kv::kCropRight },
        { { 26, 36 }, kv::kCropTop }, // where bands cross, the horizontal edge wins
        { { 126, 96 }, kv::kCropBottom },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::HitTestCropEdge(crop, offset, c.p), c.edge) << c.p.x << "," << c.p.y;
}

TEST(CropEdges, DragsStopAtTheMovieAndMayCrossEdges)
{
    const Point offset { 16 - 5, 16 - 7 }; // scrolled by (5, 7)
    const kv::Size movie { 200, 100 };
    EXPECT_EQ(kv::ClampToMovie({ -40, 500 }, offset, movie), (Point { 11, 109 }));
    EXPECT_EQ(kv::ClampToMovie({ 300, 50 }, offset, movie), (Point { 211, 50 }));

    const Rect crop { 0, 0, 200, 100 };
    EXPECT_EQ(kv::MoveCropEdge(crop, kv::kCropLeft, offset, { 61, 0 }), (Rect { 50, 0, 200, 100 }));
    EXPECT_EQ(kv::MoveCropEdge(crop, kv::kCropBottom, offset, { 0, 49 }), (Rect { 0, 0, 200, 40 }));
    // A top edge dragged below the bottom one is kept as it is: empty.
    const Rect crossed = kv::MoveCropEdge({ 0, 0, 200, 40 }, kv::kCropTop, offset, { 0, 79 });
    EXPECT_EQ(crossed, (Rect { 0, 70, 200, 40 }));
    EXPECT_TRUE(crossed.isEmpty());

    EXPECT_EQ(kv::CropEdgeRepaintBand(crop, { 50, 0, 200, 100 }, kv::kCropLeft, offset, { 300, 200 }),
        (Rect { 10, 0, 63, 200 }));
}

// The size labels measure the crop rectangle, and while an edge is dragged
// the rectangle that edge would give at the pointer.
TEST(CropEdges, SizeLabelsFollowTheDraggedEdge)
{
    const Point offset { 16 - 5, 16 - 7 }; // scrolled by (5, 7)
    const Rect crop { 20, 10, 220, 110 }; // client { 31, 19, 231, 119 }
    struct Case {
        const char* what;
        int edge;
        Point guide;
        int width, height;
        int left, top; // the labels' lines: 10 above and 10 left of the rectangle
    };
    const Case cases[] = {
        { "no drag", kv::kCropNone, { 0, 0 }, 200, 100, 31 - 10, 19 - 10 },
        { "right edge in", kv::kCropRight, { 151, 50 }, 120, 100, 21, 9 },
        { "left edge in", kv::kCropLeft, { 81, 50 }, 150, 100, 71, 9 },
        { "top edge down", kv::kCropTop, { 80, 49 }, 200, 70, 21, 39 },
        { "bottom edge up", kv::kCropBottom, { 80, 69 }, 200, 50, 21, 9 },
        { "top past the bottom", kv::kCropTop, { 80, 139 }, 200, 0, 21, 129 },
        { "right past the left", kv::kCropRight, { 11, 50 }, 0, 100, 21, 9 },
    };
    for (const Case& c : cases) {
        const kv::CropSizeLabels l = kv::CropLabels(crop, c.edge, offset, c.guide);
        EXPECT_EQ(l.width.value, c.width) << c.what;
        EXPECT_EQ(l.height.value, c.height) << c.what;
        EXPECT_EQ(l.height.c, c.left) << c.what;
        EXPECT_EQ(l.width.c, c.top) << c.what;
    }
    // The width label spans the rectangle's left to right edge, the height
    // label its top to bottom edge.
    const kv::CropSizeLabels dragged = kv::CropLabels(crop, kv::kCropRight, offset, { 151, 50 });
    EXPECT_EQ(dragged.width.a, 31);
    EXPECT_EQ(dragged.width.b, 151);
    EXPECT_EQ(dragged.height.a, 19);
    EXPECT_EQ(dragged.height.b, 119);
}

} // namespace

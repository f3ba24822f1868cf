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

} // namespace

#include "views/background_layout.h"

#include <gtest/gtest.h>

namespace {

using kv::BackgroundLayout;
using kv::Rect;

TEST(BackgroundLayout, BarSlicesShadowAndMarginsAtZoomAndScroll)
{
    const Rect movie { 0, 0, 400, 60 };
    const BackgroundLayout l
        = BackgroundLayout::Make(movie, movie, 200, { 800, 600 }, { 10, 5 }, 1, { 217, 29 });
    ASSERT_EQ(l.bar.size(), 3u);
    EXPECT_EQ(l.bar[0].dest, (Rect { 692, 131, 806, 189 })); // right part, ending at the movie's edge
    EXPECT_EQ(l.bar[0].source, (Rect { 160, 0, 217, 29 }));
    EXPECT_EQ(l.bar[1].dest, (Rect { 306, 131, 692, 189 })); // the middle slice, stretched
    EXPECT_EQ(l.bar[1].source, (Rect { 150, 0, 160, 29 }));
    EXPECT_EQ(l.bar[2].dest, (Rect { 6, 131, 306, 189 })); // left part
    EXPECT_EQ(l.bar[2].source, (Rect { 0, 0, 150, 29 }));
    EXPECT_EQ(l.shadow[0].rect, (Rect { 806, 16, 807, 190 }));
    EXPECT_EQ(l.shadow[1].rect, (Rect { 11, 189, 806, 190 }));
    EXPECT_EQ(l.shadow[9].rect, (Rect { 11, 193, 810, 194 }));
    EXPECT_EQ(l.shadow[9].percent, 94);
    EXPECT_EQ(l.workArea[0], (Rect { -11, -6, 6, 635 })); // left margin up to the movie
    EXPECT_EQ(l.movieArea, (Rect { 6, 11, 806, 131 }));

    // A movie narrower than the left part: only its first pixels, no right part or slice.
    const Rect narrow { 0, 0, 120, 60 };
    const BackgroundLayout n = BackgroundLayout::Make(narrow, narrow, 100, { 400, 300 }, {}, 1, { 217, 29 });
    ASSERT_EQ(n.bar.size(), 1u);
    EXPECT_EQ(n.bar[0].dest, (Rect { 16, 76, 136, 105 }));
    EXPECT_EQ(n.bar[0].source, (Rect { 0, 0, 120, 29 }));
}

TEST(BackgroundLayout, BandsOutsideTheRecordedArea)
{
    const Rect movie { 0, 0, 100, 80 };
    const Rect recorded { 20, 10, 70, 60 };
    const auto bands = kv::OutsideCapture(movie, recorded, { 0, 0, 100, 80 });
    const std::vector<Rect> expected { { 0, 0, 100, 10 }, { 0, 10, 20, 60 }, { 70, 10, 100, 60 },
        { 0, 60, 100, 80 } };
    EXPECT_EQ(bands, expected);
    // A clip that misses the recorded area fills all of the movie it holds.
    const auto clipped = kv::OutsideCapture(movie, recorded, { 80, 65, 200, 200 });
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0], (Rect { 80, 65, 100, 80 }));
}

} // namespace

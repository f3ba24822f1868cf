/*
 * Checks the rectangle arithmetic behind aligning, distributing and size matching. The functions
 * take plain rectangles and return new ones, so no document or editor is needed. AlignReference
 * picks the index of the rectangle the others follow, and AlignRect moves one rectangle against
 * it.
 */
#include "views/tools/align.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Align, EdgesAndCentresMeetTheReference)
{
    const Rect ref { 0, 0, 10, 20 };
    // The odd size shows that each half is rounded before subtracting: 5 - 3 = 2, where (10 - 7) /
    // 2 would give 1. Right is 10 - 7 = 3.
    const Rect r { 40, 50, 47, 57 }; // 7 × 7
    struct Case {
        AlignEdge edge;
        Rect want;
    };
    const Case cases[] = {
        { AlignEdge::Left, { 0, 50, 7, 57 } },
        { AlignEdge::HCentre, { 2, 50, 9, 57 } }, // 0 + 5 - 3
        { AlignEdge::Right, { 3, 50, 10, 57 } },
        { AlignEdge::Top, { 40, 0, 47, 7 } },
        { AlignEdge::VCentre, { 40, 7, 47, 14 } }, // 0 + 10 - 3
        { AlignEdge::Bottom, { 40, 13, 47, 20 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlignRect(c.edge, ref, r), c.want) << int(c.edge);
}

TEST(Align, TheReferenceIsTheFocusedObjectOnlyWhenSelected)
{
    int a = 0, b = 0, c = 0, outside = 0;
    const std::vector<const void*> selection { &a, &b, &c };
    EXPECT_EQ(AlignReference(selection, &b), 1u);
    EXPECT_EQ(AlignReference(selection, &outside), 0u);
    EXPECT_EQ(AlignReference(selection, nullptr), 0u);

    // Left edges 10, 40 and 100: aligned on the focused one at 40 when it is
    // selected, else on the first.
    const std::vector<Rect> rects { { 10, 0, 20, 5 }, { 40, 0, 60, 5 }, { 100, 0, 130, 5 } };
    for (size_t ref : { size_t(0), size_t(1) }) {
        for (const Rect& r : rects) {
            const Rect moved = AlignRect(AlignEdge::Left, rects[ref], r);
            EXPECT_EQ(moved.left, rects[ref].left);
            EXPECT_EQ(moved.width(), r.width());
        }
    }
}

TEST(Align, DistributeSpacesTheLeadingEdgesEvenly)
{
    // Given out of order: the sorted left edges are 0, 10 and 100, so the step is 100 / 2 = 50.
    // Results keep the index of their input, so the moved one is out[2].
    const std::vector<Rect> rects { { 100, 0, 110, 5 }, { 0, 0, 20, 5 }, { 10, 0, 15, 5 } };
    const std::vector<Rect> out = Distribute(rects, true);
    EXPECT_EQ(out[1], rects[1]) << "the first edge stays";
    EXPECT_EQ(out[2], (Rect { 50, 0, 55, 5 })) << "the middle one moves to 50";
    EXPECT_EQ(out[0], rects[0]) << "the last edge stays";

    const std::vector<Rect> two { { 0, 0, 5, 5 }, { 30, 0, 35, 5 } };
    EXPECT_EQ(Distribute(two, true), two) << "two objects stay where they are";

    // Four tops 0, 1, 2, 10: steps of 10/3 truncated, heights kept non-negative.
    const std::vector<Rect> tall { { 0, 0, 5, 4 }, { 0, 1, 5, -3 }, { 0, 2, 5, 6 }, { 0, 10, 5, 12 } };
    // The second height is -3 - 1 = -4 and comes out as 4, so that box runs from 3 to 7.
    const std::vector<Rect> spaced = Distribute(tall, false);
    EXPECT_EQ(spaced[1], (Rect { 0, 3, 5, 7 }));
    EXPECT_EQ(spaced[2], (Rect { 0, 6, 5, 10 }));
    EXPECT_EQ(spaced[3], tall[3]);
}

TEST(Align, SameSizeTakesTheReferencesSizeAsPositive)
{
    // Only the size is taken over; r keeps its top left corner, so its right edge becomes 100 + 20
    // = 120.
    const Rect ref { 30, 0, 10, 5 }; // width -20
    const Rect r { 100, 100, 101, 150 };
    EXPECT_EQ(SameSizeRect(SameSize::Width, ref, r), (Rect { 100, 100, 120, 150 }));
    EXPECT_EQ(SameSizeRect(SameSize::Height, ref, r), (Rect { 100, 100, 101, 105 }));
    EXPECT_EQ(SameSizeRect(SameSize::Both, ref, r), (Rect { 100, 100, 120, 105 }));
}

} // namespace
} // namespace kv

/*
 * Checks a tracker that takes rectangles from oldest to newest, each hiding what lies beneath it,
 * and reports the owners that no longer show. The first tests pin down the static geometry: how a
 * block relates to a piece and how the rest of a piece is cut up. The next ones add blocks and
 * read two results, the pieces left and the owners hidden since they were last taken. The last
 * compares both with a grid of pixels.
 */
#include "export/occlusion_tracker.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace kv {
namespace {

// Distinct owners to hand to the tracker; only their addresses matter.
int owners[256];

// Reading a hidden owner also takes it out: a second call straight after finds nothing, so a test
// must keep the result if it needs it again.
std::vector<const void*> takeHidden(OcclusionTracker& t)
{
    std::vector<const void*> out;
    for (auto pos = t.GetFirstHidden(); pos != 0;)
        out.push_back(t.GetNextHidden(pos));
    return out;
}

// Gives one entry for each piece, so an owner split into several pieces appears several times.
std::vector<const void*> pieceOwners(const OcclusionTracker& t)
{
    std::vector<const void*> out;
    for (auto pos = t.GetFirstPiece(); pos != 0;)
        out.push_back(t.GetNextPieceOwner(pos));
    return out;
}

TEST(OcclusionTracker, ClassifyTable)
{
    const Rect p { 10, 10, 20, 20 };
    struct Case {
        Rect r;
        OcclusionClass expected;
    };
    // Covered allows shared edges, but Inside needs all four edges strictly within p. Apart needs
    // a real gap: left 21 lies beyond p's right edge 20, while left 20 is still Partial.
    const Case cases[] = {
        { { 10, 10, 20, 20 }, OcclusionCovered }, // equal
        { { 0, 0, 30, 30 }, OcclusionCovered },
        { { 12, 12, 18, 18 }, OcclusionInside },
        { { 12, 12, 20, 18 }, OcclusionPartial }, // within, touching the right edge
        { { 15, 15, 25, 25 }, OcclusionPartial },
        { { 0, 12, 30, 18 }, OcclusionPartial }, // a band across
        { { 20, 10, 30, 20 }, OcclusionPartial }, // touching edges are not apart
        { { 20, 20, 30, 30 }, OcclusionPartial }, // touching corners neither
        { { 21, 10, 30, 20 }, OcclusionApart },
        { { 10, 0, 20, 9 }, OcclusionApart },
        { { -100, 21, 100, 30 }, OcclusionApart },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
        EXPECT_EQ(OcclusionTracker::Classify(p, c.r), c.expected);
    }
}

TEST(OcclusionTracker, SplitAroundGivesTheFourBands)
{
    // The top and bottom bands take the full width and the side bands only the rows of the hole,
    // so nothing overlaps: 40 + 9 + 12 + 30 = 91, which is 100 less the hole's 9.
    auto parts = OcclusionTracker::SplitAround({ 0, 0, 10, 10 }, { 3, 4, 6, 7 });
    EXPECT_EQ(parts[0], (Rect { 0, 0, 10, 4 }));
    EXPECT_EQ(parts[1], (Rect { 0, 4, 3, 7 }));
    EXPECT_EQ(parts[2], (Rect { 6, 4, 10, 7 }));
    EXPECT_EQ(parts[3], (Rect { 0, 7, 10, 10 }));
}

TEST(OcclusionTracker, SubtractOverlapTable)
{
    const Rect p { 0, 0, 10, 10 };
    struct Case {
        const char* name;
        Rect r;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        { "spans / top part", { -1, -1, 11, 4 }, { { 0, 4, 10, 10 } } },
        { "spans / bottom part", { -1, 6, 11, 11 }, { { 0, 0, 10, 6 } } },
        { "spans / inside", { -1, 3, 11, 6 }, { { 0, 0, 10, 3 }, { 0, 6, 10, 10 } } },
        { "left part / spans", { -1, -1, 4, 11 }, { { 4, 0, 10, 10 } } },
        { "left part / top part", { -1, -1, 4, 5 }, { { 4, 0, 10, 5 }, { 0, 5, 10, 10 } } },
        { "left part / inside", { -1, 3, 4, 6 }, { { 0, 0, 4, 3 }, { 4, 0, 10, 10 }, { 0, 6, 4, 10 } } },
        { "right part / bottom part", { 6, 5, 11, 11 }, { { 0, 0, 10, 5 }, { 0, 5, 6, 10 } } },
        { "right part / inside", { 6, 3, 11, 6 }, { { 0, 0, 6, 10 }, { 6, 0, 10, 3 }, { 6, 6, 10, 10 } } },
        { "inside / spans", { 3, -1, 6, 11 }, { { 0, 0, 3, 10 }, { 6, 0, 10, 10 } } },
        { "inside / top part", { 3, -1, 6, 4 }, { { 0, 0, 3, 4 }, { 6, 0, 10, 4 }, { 0, 4, 10, 10 } } },
        { "inside / bottom part", { 3, 6, 6, 11 }, { { 0, 0, 10, 6 }, { 0, 6, 3, 10 }, { 6, 6, 10, 10 } } },
        { "inside / inside (touching the right edge)", { 3, 3, 10, 6 }, {} },
        { "touching the top edge", { 0, -5, 10, 0 }, { { 10, 0, 10, 0 }, { 0, 0, 10, 10 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<Rect, 3> out;
        int n = OcclusionTracker::SubtractOverlap(p, c.r, out);
        // The result is one more than the number of pieces, and 0 comes with no pieces at all. An
        // empty piece counts too: the block touching the top edge gives { 10, 0, 10, 0 } first,
        // then the whole of p, and returns 3.
        ASSERT_EQ(n, c.expected.empty() ? 0 : int(c.expected.size()) + 1);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(out[i], c.expected[i]) << i;
    }
}

TEST(OcclusionTracker, EqualBlockHidesTheOlderOwnerOnce)
{
    OcclusionTracker t;
    t.AddBlock({ 0, 0, 10, 10 }, &owners[0]);
    EXPECT_EQ(t.GetFirstHidden(), 0u);
    t.AddBlock({ 0, 0, 10, 10 }, &owners[1]);
    EXPECT_EQ(takeHidden(t), std::vector<const void*> { &owners[0] });
    EXPECT_EQ(t.GetFirstHidden(), 0u) << "each hidden owner is reported once";
    EXPECT_EQ(pieceOwners(t), std::vector<const void*> { &owners[1] });
}

TEST(OcclusionTracker, TouchingBlocksTakeNothingAway)
{
    const Rect touching[] = {
        { 0, -5, 10, 0 }, // top edge
        { -5, -5, 0, 0 }, // top-left corner
        { -5, 0, 0, 10 }, // left edge
        { 10, 0, 20, 10 }, // right edge
        { 0, 10, 10, 20 }, // bottom edge
    };
    for (const Rect& r : touching) {
        OcclusionTracker t;
        t.AddBlock({ 0, 0, 10, 10 }, &owners[0]);
        t.AddBlock(r, &owners[1]);
        EXPECT_EQ(t.GetFirstHidden(), 0u);
        // Touching blocks are Partial, not Apart. A count of 2 shows that the tracker keeps no
        // empty piece and does not split the old one.
        EXPECT_EQ(t.pieceCount(), 2u);
        std::vector<const void*> o = pieceOwners(t);
        EXPECT_EQ(
            std::set<const void*>(o.begin(), o.end()), (std::set<const void*> { &owners[0], &owners[1] }));
    }
}

TEST(OcclusionTracker, OwnerIsHiddenOnlyAfterItsLastPieceGoes)
{
    OcclusionTracker t;
    t.AddBlock({ 0, 0, 30, 30 }, &owners[0]);
    t.AddBlock({ 10, 10, 20, 20 }, &owners[1]); // splits owner 0 into four
    EXPECT_EQ(t.pieceCount(), 5u);
    EXPECT_EQ(t.GetFirstHidden(), 0u);
    t.AddBlock({ 0, 0, 30, 10 }, &owners[2]); // top band of 0
    t.AddBlock({ 0, 10, 10, 20 }, &owners[3]); // left part of 0
    t.AddBlock({ 20, 10, 30, 20 }, &owners[4]); // right part of 0
    EXPECT_EQ(t.GetFirstHidden(), 0u);
    // Covers 0's bottom band, block 1 and blocks 3 and 4: hidden in the order
    // of their first piece from the newest. The bottom band went to the head
    // when blocks 3 and 4 touched its top edge.
    t.AddBlock({ 0, 10, 30, 30 }, &owners[5]);
    // Owner 2 is not in the list because its block ends at y = 10, where block 5 begins, and a
    // shared edge hides nothing.
    EXPECT_EQ(takeHidden(t), (std::vector<const void*> { &owners[0], &owners[4], &owners[3], &owners[1] }));
}

TEST(OcclusionTracker, NewOwnerIsNeverReportedByItsOwnBlock)
{
    // One owner for several blocks, as when frames are the owners.
    OcclusionTracker t;
    t.AddBlock({ 0, 0, 10, 10 }, &owners[0]);
    t.AddBlock({ 0, 0, 10, 10 }, &owners[0]);
    // The second block covers the owner's only piece but brings a new one for the same owner, so
    // the owner still shows when the call is done.
    EXPECT_EQ(t.GetFirstHidden(), 0u);
    EXPECT_EQ(pieceOwners(t), std::vector<const void*> { &owners[0] });
}

TEST(OcclusionTracker, BlockWithinAPieceTouchingItsEdgeTakesItsArea)
{
    OcclusionTracker t;
    t.AddBlock({ 0, 0, 10, 10 }, &owners[0]);
    // SubtractOverlap returns 0 and no pieces for this shape. The tracker still has to take the
    // area away, or owner 0 would keep a piece under this block and not be reported below.
    t.AddBlock({ 3, 3, 10, 6 }, &owners[1]); // touches the right edge
    t.AddBlock({ 0, 0, 10, 3 }, &owners[2]);
    t.AddBlock({ 0, 3, 3, 6 }, &owners[3]);
    t.AddBlock({ 0, 6, 10, 10 }, &owners[4]);
    // The four later blocks tile the whole square, 21 + 30 + 9 + 40 = 100, so nothing of owner 0
    // is left.
    EXPECT_EQ(takeHidden(t), std::vector<const void*> { &owners[0] });
}

// Random blocks on a small grid: the pieces must tile exactly what each owner
// still shows, and an owner is reported hidden exactly when it stops showing.
TEST(OcclusionTracker, PiecesMatchAPixelModel)
{
    constexpr int N = 24;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> coord(-2, N + 2);
    for (int round = 0; round < 20; ++round) {
        OcclusionTracker t;
        std::vector<const void*> grid(N * N, nullptr);
        std::set<const void*> everShown, reported;
        for (int b = 0; b < 60; ++b) {
            int x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
            // The added 1 keeps the rectangle from being empty when both coordinates are equal: 5
            // and 5 give 5 to 6.
            Rect r { std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1 };
            Rect clipped = r.intersected({ 0, 0, N, N });
            if (clipped.isEmpty())
                continue; // the pixel model only sees the grid
            // Each block of a round has an owner of its own, so an owner once hidden can't show
            // again and a second report is an error.
            const void* owner = &owners[b];
            t.AddBlock(clipped, owner);
            for (int y = clipped.top; y < clipped.bottom; ++y)
                for (int x = clipped.left; x < clipped.right; ++x)
                    grid[size_t(y * N + x)] = owner;
            everShown.insert(owner);
            for (const void* h : takeHidden(t))
                EXPECT_TRUE(reported.insert(h).second) << "reported twice";
        }
        // The pieces tile exactly the pixels each owner still shows.
        std::vector<int> cover(N * N, 0);
        std::set<const void*> visible;
        for (const OcclusionPiece& piece : t.pieces()) {
            // The pixel loops below would pass over an empty piece, yet its owner would count as
            // visible.
            ASSERT_FALSE(piece.rect.isEmpty());
            visible.insert(piece.owner);
            for (int y = piece.rect.top; y < piece.rect.bottom; ++y)
                for (int x = piece.rect.left; x < piece.rect.right; ++x) {
                    ++cover[size_t(y * N + x)];
                    EXPECT_EQ(grid[size_t(y * N + x)], piece.owner) << "round " << round;
                }
        }
        std::set<const void*> expectedVisible;
        for (int i = 0; i < N * N; ++i) {
            EXPECT_EQ(cover[size_t(i)], grid[size_t(i)] ? 1 : 0) << "round " << round << " pixel " << i;
            if (grid[size_t(i)])
                expectedVisible.insert(grid[size_t(i)]);
        }
        EXPECT_EQ(visible, expectedVisible) << "round " << round;
        // Fails both for an owner reported though it still shows and for one hidden without a
        // report, as the state stands at the end of the round.
        for (const void* owner : everShown)
            EXPECT_EQ(reported.count(owner) == 1, expectedVisible.count(owner) == 0) << "round " << round;
    }
}

} // namespace
} // namespace kv

#include "capture/frame_diff.h"

#include "support/rect_printing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using kv::FrameDiff;
using kv::PixelBuffer;
using kv::Rect;
using kv::RowOrder;

struct Change {
    int x, y;
};

struct Case {
    const char* name;
    Rect capture;
    int scale;
    std::vector<Change> changes; // pixels of the compared pictures (image rows, top = 0)
    std::vector<Rect> expected;
};

// Two equal pictures of the capture area's size (divided by the scale), then
// the changed pixels in the current one.
struct Pictures {
    PixelBuffer current, previous;

    Pictures(kv::Size size, int bitsPerPixel, RowOrder order)
        : current(size, bitsPerPixel, order)
        , previous(size, bitsPerPixel, order)
    {
        current.fill(0x00405060);
        previous.fill(0x00405060);
    }
};

kv::Size comparedSize(const Rect& capture, int scale)
{
    return scale ? kv::Size { capture.width() / scale, capture.height() / scale } : capture.size();
}

std::vector<Rect> diff(FrameDiff& d, const Pictures& p)
{
    d.DiffFrames(p.current, p.previous);
    return { d.rects().begin(), d.rects().end() };
}

const Rect kArea { 100, 50, 400, 300 }; // 300 × 250 at 100, 50

const std::vector<Case> kCases = {
    { "no change", kArea, 0, {}, {} },
    { "one pixel grows by 2 left and top, 1 right and bottom", kArea, 0, { { 10, 20 } },
        { { 108, 68, 112, 72 } } },
    { "column gap of 90 splits at column 55", kArea, 0, { { 10, 20 }, { 100, 20 } },
        { { 108, 68, 112, 72 }, { 198, 68, 202, 72 } } },
    { "column gap of exactly 64 stays one box", kArea, 0, { { 10, 20 }, { 74, 20 } },
        { { 108, 68, 176, 72 } } },
    { "row gap splits at row 102", kArea, 0, { { 10, 5 }, { 10, 200 } },
        { { 108, 53, 112, 57 }, { 108, 248, 112, 252 } } },
    { "columns are tried before rows", kArea, 0, { { 10, 5 }, { 100, 200 }, { 12, 200 } },
        { { 108, 53, 114, 252 }, { 198, 248, 202, 252 } } },
    { "only the first gap splits", kArea, 0, { { 10, 5 }, { 100, 5 }, { 200, 5 } },
        { { 108, 53, 112, 57 }, { 198, 53, 302, 57 } } },
    { "top-left corner is clamped", kArea, 0, { { 0, 0 } }, { { 100, 50, 102, 52 } } },
    { "bottom-right corner is clamped", kArea, 0, { { 299, 249 } }, { { 397, 297, 400, 300 } } },
    { "half scale maps back to the full area", Rect { 0, 0, 400, 300 }, 2, { { 10, 20 } },
        { { 16, 36, 24, 44 } } },
    { "quarter scale is clamped to the area", Rect { 8, 4, 408, 304 }, 4, { { 0, 0 } },
        { { 8, 4, 16, 12 } } },
    { "quarter scale at the far edge", Rect { 8, 4, 408, 304 }, 4, { { 99, 74 } },
        { { 396, 292, 408, 304 } } },
};

TEST(FrameDiff, GivesTheExpectedRectanglesAtEveryDepth)
{
    for (int bitsPerPixel : { 8, 16, 24, 32 })
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << bitsPerPixel << " bits");
            FrameDiff d;
            d.setupCapture(c.capture, c.scale, RowOrder::TopDown, bitsPerPixel == 16 ? 0xFFFF : 0xFFFFFF);
            Pictures p(comparedSize(c.capture, c.scale), bitsPerPixel, RowOrder::TopDown);
            for (Change ch : c.changes)
                p.current.setPixel(ch.x, ch.y, 0x00112233);
            EXPECT_EQ(diff(d, p), c.expected);
        }
}

// Told where the pictures may differ, the comparison reads only there and
// must give what the whole comparison gives: windows just around the
// changes, in either row order and at every scale, and a window with no
// change under it.
TEST(FrameDiff, AWindowAroundTheChangesGivesTheWholeResult)
{
    for (const RowOrder order : { RowOrder::TopDown, RowOrder::BottomUp })
        for (int bitsPerPixel : { 16, 24, 32 })
            for (const Case& c : kCases) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << bitsPerPixel << " bits"
                                                << (order == RowOrder::BottomUp ? ", bottom-up" : ""));
                FrameDiff d;
                d.setupCapture(c.capture, c.scale, order, 0xFFFF);
                Pictures p(comparedSize(c.capture, c.scale), bitsPerPixel, order);
                const int s = c.scale ? c.scale : 1;
                Rect window; // the screen pixels behind the changed ones
                for (Change ch : c.changes) {
                    p.current.setPixel(ch.x, ch.y, 0x00112233);
                    const int right = ch.x == p.current.width() - 1 ? c.capture.width() : (ch.x + 1) * s;
                    const int bottom = ch.y == p.current.height() - 1 ? c.capture.height() : (ch.y + 1) * s;
                    window = window.united(
                        Rect { ch.x * s, ch.y * s, right, bottom }.translated(c.capture.left, c.capture.top));
                }
                d.DiffFrames(p.current, p.previous);
                const std::vector<Rect> whole(d.rects().begin(), d.rects().end());
                d.DiffFrames(p.current, p.previous, window);
                EXPECT_EQ(std::vector<Rect>(d.rects().begin(), d.rects().end()), whole);
                if (!c.changes.empty()) {
                    d.DiffFrames(p.current, p.previous, Rect { 0, 0, c.capture.left, c.capture.top });
                    EXPECT_EQ(d.count(), 0);
                }
            }
}

TEST(FrameDiff, PaddingByteOfThirtyTwoBitPixelsIsNoChange)
{
    FrameDiff d;
    d.setupCapture(kArea, 0, RowOrder::TopDown, 0xFFFFFF);
    Pictures p(kArea.size(), 32, RowOrder::TopDown);
    for (int y = 0; y < p.current.height(); ++y)
        for (int x = 0; x < p.current.width(); ++x)
            p.current.setPixel(x, y, 0xAB405060); // differs only in the fourth byte
    EXPECT_EQ(diff(d, p), std::vector<Rect> {});

    p.current.setPixel(10, 20, 0xAB405061);
    EXPECT_EQ(diff(d, p), (std::vector<Rect> { { 108, 68, 112, 72 } }));
}

TEST(FrameDiff, TopBitOfFiveFiveFivePixelsIsNoChange)
{
    FrameDiff d;
    d.setupCapture(kArea, 0, RowOrder::TopDown, 0x7FFF);
    Pictures p(kArea.size(), 16, RowOrder::TopDown);
    p.current.setPixel(10, 20, 0x5060 | 0x8000);
    EXPECT_EQ(diff(d, p), std::vector<Rect> {});
}

TEST(FrameDiff, BottomUpRowsAreFlipped)
{
    // Stored row 0 of a bottom-up picture of height 100 is image row 99.
    const Rect area { 0, 0, 50, 100 };
    FrameDiff d;
    d.setupCapture(area, 0, RowOrder::BottomUp, 0xFFFFFF);
    std::vector<uint8_t> current(size_t(50 * 4 * 100), 0), previous(current);
    current[10 * 4] = 1; // stored row 0, column 10
    Rect out[2];
    ASSERT_EQ(d.DiffFramesToRects(current.data(), previous.data(), 32, 50, 100, 200, out), 1);
    EXPECT_EQ(out[0], (Rect { 8, 97, 12, 100 }));

    // The same change through bottom-up buffers, addressed by image row.
    Pictures p(area.size(), 32, RowOrder::BottomUp);
    p.current.setPixel(10, 99, 0x00112233);
    p.current.setPixel(30, 50, 0x00112233);
    EXPECT_EQ(diff(d, p), (std::vector<Rect> { { 8, 48, 32, 100 } }));
}

TEST(FrameDiff, InitFrameDiffComparesStoredPicturesWithItsOwnGap)
{
    FrameDiff d;
    EXPECT_EQ(d.InitFrameDiff(10, Rect { 0, 0, 40, 30 }), 1);
    Pictures p({ 40, 30 }, 24, RowOrder::TopDown);
    p.current.setPixel(5, 5, 0x00112233);
    p.current.setPixel(20, 5, 0x00112233); // a gap of 15 > 10
    Rect out[2];
    ASSERT_EQ(
        d.DiffFramesToRects(p.current.bits(), p.previous.bits(), 24, 40, 30, p.current.stride(), out), 2);
    EXPECT_EQ(out[0], (Rect { 3, 3, 7, 7 }));
    EXPECT_EQ(out[1], (Rect { 18, 3, 22, 7 }));
}

TEST(FrameDiff, UnknownDepthComparesNothing)
{
    FrameDiff d;
    d.InitFrameDiff(64, Rect { 0, 0, 4, 4 });
    std::vector<uint8_t> a(64, 0), b(64, 1);
    Rect out[2];
    EXPECT_EQ(d.DiffFramesToRects(a.data(), b.data(), 12, 4, 4, 16, out), 0);
}

// The comparison skips unchanged 32-pixel chunks and, once every column of a
// chunk is marked, only notes the row: changes at chunk edges, in the
// leftover pixels of a row and in rows below a fully changed one must all
// still count.
TEST(FrameDiff, ChangesAtChunkEdgesAndAfterFullRowsCount)
{
    const Rect area { 0, 0, 101, 90 }; // 3 chunks and 5 leftover pixels a row
    for (int bitsPerPixel : { 8, 16, 24, 32 }) {
        SCOPED_TRACE(bitsPerPixel);
        FrameDiff d;
        d.setupCapture(area, 0, RowOrder::TopDown, 0xFFFFFF);
        for (int x : { 0, 31, 32, 63, 64, 95, 96, 100 }) {
            Pictures p(area.size(), bitsPerPixel, RowOrder::TopDown);
            p.current.setPixel(x, 40, 0x00000001);
            EXPECT_EQ(
                diff(d, p), (std::vector<Rect> { { std::max(x - 2, 0), 38, std::min(x + 2, 101), 42 } }))
                << "column " << x;
        }
        Pictures p(area.size(), bitsPerPixel, RowOrder::TopDown);
        p.current.fillRect(Rect { 0, 3, 101, 4 }, 0x00000001); // a whole row
        p.current.setPixel(50, 60, 0x00000001);
        EXPECT_EQ(diff(d, p), (std::vector<Rect> { { 0, 1, 101, 62 } }));
    }
}

// Once a whole row has changed every column is marked, and later rows are
// only checked for some change: bits outside the colour bits must still not
// count there, nor in the rows that are byte-equal up to them.
TEST(FrameDiff, BitsOutsideTheColourDoNotCountAfterAFullRow)
{
    struct Bits {
        int bitsPerPixel;
        uint32_t colourBits;
        uint32_t base, other; // pixels that differ only outside the colour bits
    };
    const Bits cases[] = {
        { 32, 0xFFFFFF, 0x00405060, 0xAB405060 },
        { 16, 0x7FFF, 0x5060, 0xD060 },
        { 24, 0x7F7F7F, 0x405060, 0xC0D0E0 },
    };
    const Rect area { 0, 0, 101, 90 };
    for (const Bits& c : cases) {
        SCOPED_TRACE(c.bitsPerPixel);
        FrameDiff d;
        d.setupCapture(area, 0, RowOrder::TopDown, c.colourBits);
        PixelBuffer current(area.size(), c.bitsPerPixel, RowOrder::TopDown);
        PixelBuffer previous(area.size(), c.bitsPerPixel, RowOrder::TopDown);
        current.fill(c.base);
        previous.fill(c.base);
        current.fillRect(Rect { 0, 3, 101, 4 }, 0x00010101); // every column changes
        current.fillRect(Rect { 0, 50, 101, 90 }, c.other);
        d.DiffFrames(current, previous);
        EXPECT_EQ(
            std::vector<Rect>(d.rects().begin(), d.rects().end()), (std::vector<Rect> { { 0, 1, 101, 5 } }));

        current.setPixel(100, 70, c.base ^ 1); // a real change among them
        d.DiffFrames(current, previous);
        EXPECT_EQ(std::vector<Rect>(d.rects().begin(), d.rects().end()),
            (std::vector<Rect> { { 0, 1, 101, 5 }, { 98, 68, 101, 72 } }));
    }
}

TEST(FrameDiff, SplitBoxesAreExactAcrossChunks)
{
    const Rect area { 0, 0, 400, 64 };
    FrameDiff d;
    d.setupCapture(area, 0, RowOrder::TopDown, 0xFFFFFF);
    Pictures p(area.size(), 32, RowOrder::TopDown);
    p.current.fillRect(Rect { 33, 10, 70, 20 }, 1);
    p.current.fillRect(Rect { 300, 40, 301, 41 }, 1);
    EXPECT_EQ(diff(d, p), (std::vector<Rect> { { 31, 8, 71, 21 }, { 298, 38, 302, 42 } }));
}

} // namespace

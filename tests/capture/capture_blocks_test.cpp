// The block copies out of a grabbed picture: every pixel of the area, at 24
// bits or at the screen's depth, with the padding after each row cleared
// (a packed block must not depend on leftover memory), for odd widths and
// areas that touch the buffer's edges.
#include "capture/capture_blocks.h"

#include "capture/compression_thread.h"
#include "core/imaging/packed_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kv {
namespace {

struct FormatCase {
    const char* name;
    int bitsPerPixel;
    uint32_t red, green, blue;
};

// A screen buffer of random pixels (the fourth byte of 32-bit pixels too),
// filled over garbage-prone memory so that cleared padding is seen to be
// written, not inherited.
std::unique_ptr<PixelBuffer> randomBuffer(Size size, int bitsPerPixel, RowOrder order, uint32_t seed)
{
    auto buffer = std::make_unique<PixelBuffer>(size, bitsPerPixel, order);
    std::mt19937 rng(seed);
    for (int y = 0; y < size.cy; ++y) {
        uint8_t* row = buffer->scanLine(y);
        for (int x = 0; x < size.cx * bitsPerPixel / 8; ++x)
            row[x] = uint8_t(rng());
    }
    return buffer;
}

uint32_t pixelAt(const PixelBuffer& buffer, int x, int y)
{
    uint32_t v = 0;
    std::memcpy(&v, buffer.scanLine(y) + size_t(x) * buffer.bytesPerPixel(), size_t(buffer.bytesPerPixel()));
    return v;
}

// The 8-bit value of a channel, its top bits repeated below when narrower.
uint8_t widen(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = ScreenFormat::shiftOf(mask), bits = ScreenFormat::bitsOf(mask);
    const uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8)
        return uint8_t(v >> (bits - 8));
    uint32_t out = 0;
    for (int have = 0; have < 8; have += bits)
        out |= (v << (8 - bits)) >> have;
    return uint8_t(out);
}

void expectPaddingClear(const Surface& block, size_t used)
{
    for (int y = 0; y < block.height(); ++y)
        for (size_t i = used; i < block.stride(); ++i)
            ASSERT_EQ(block.row(y)[i], 0) << "row " << y << " byte " << i;
}

// The screen format of a case; 8-bit screens get a palette of varied entries.
ScreenFormat formatOf(const FormatCase& f)
{
    ScreenFormat format;
    format.bitsPerPixel = f.bitsPerPixel;
    format.redMask = f.red;
    format.greenMask = f.green;
    format.blueMask = f.blue;
    if (f.bitsPerPixel == 8) {
        format.palette.resize(1024);
        for (size_t i = 0; i < format.palette.size(); ++i)
            format.palette[i] = uint8_t(i * 7 + 3);
    }
    return format;
}

const FormatCase kFormats[] = {
    { "32-bit BGRX", 32, 0xFF0000, 0xFF00, 0xFF },
    { "32-bit RGBX", 32, 0xFF, 0xFF00, 0xFF0000 },
    { "24-bit BGR", 24, 0xFF0000, 0xFF00, 0xFF },
    { "16-bit 565", 16, 0xF800, 0x07E0, 0x001F },
    { "16-bit 555", 16, 0x7C00, 0x03E0, 0x001F },
    { "8-bit palette", 8, 0, 0, 0 },
};

// Areas in a 37 × 11 buffer: odd widths from one pixel up, and edges.
const Rect kAreas[] = {
    { 0, 0, 37, 11 },
    { 0, 0, 1, 1 },
    { 36, 10, 37, 11 },
    { 3, 2, 8, 9 }, // 5 wide: 15 bytes at 24 bits, one byte of padding
    { 1, 0, 35, 11 },
    { 5, 4, 7, 5 },
};

TEST(CaptureBlocks, CopiesEveryPixelAndClearsRowPaddingForEachDepth)
{
    for (const FormatCase& f : kFormats) {
        const ScreenFormat format = formatOf(f);
        for (const RowOrder order : { RowOrder::TopDown, RowOrder::BottomUp }) {
            const auto buffer = randomBuffer({ 37, 11 }, f.bitsPerPixel, order, uint32_t(f.bitsPerPixel));
            for (const Rect& area : kAreas) {
                SCOPED_TRACE(std::string(f.name) + " area " + std::to_string(area.left) + ","
                    + std::to_string(area.top) + " " + std::to_string(area.width()) + "x"
                    + std::to_string(area.height()) + (order == RowOrder::BottomUp ? " bottom-up" : ""));
                SurfacePtr wide = copyBlock24(*buffer, area, format);
                ASSERT_TRUE(wide);
                ASSERT_EQ(wide->width(), area.width());
                ASSERT_EQ(wide->height(), area.height());
                ASSERT_EQ(wide->depth(), 24);
                for (int y = 0; y < area.height(); ++y)
                    for (int x = 0; x < area.width(); ++x) {
                        const uint32_t p = pixelAt(*buffer, area.left + x, area.top + y);
                        const uint8_t* got = wide->row(y) + x * 3;
                        uint8_t b, g, r;
                        if (f.bitsPerPixel == 8) {
                            r = format.palette[p * 4], g = format.palette[p * 4 + 1],
                            b = format.palette[p * 4 + 2];
                        } else {
                            r = widen(p, f.red), g = widen(p, f.green), b = widen(p, f.blue);
                        }
                        ASSERT_EQ(got[0], b) << x << "," << y;
                        ASSERT_EQ(got[1], g) << x << "," << y;
                        ASSERT_EQ(got[2], r) << x << "," << y;
                    }
                expectPaddingClear(*wide, size_t(area.width()) * 3);

                SurfacePtr same = copyBlockScreen(*buffer, area, format);
                ASSERT_TRUE(same);
                ASSERT_EQ(same->depth(), f.bitsPerPixel);
                const size_t rowBytes = size_t(area.width()) * size_t(f.bitsPerPixel / 8);
                for (int y = 0; y < area.height(); ++y)
                    ASSERT_EQ(std::memcmp(same->row(y),
                                  buffer->scanLine(area.top + y) + size_t(area.left) * (f.bitsPerPixel / 8),
                                  rowBytes),
                        0)
                        << "row " << y;
                expectPaddingClear(*same, rowBytes);
                if (f.bitsPerPixel == 8) {
                    for (int i = 0; i < 256; ++i)
                        ASSERT_EQ(std::memcmp(same->palette() + i * 3, &format.palette[size_t(i) * 4], 3), 0);
                }
            }
        }
    }
}

// Blocks at the screen's depth are packed at once, whole rows straight from
// the grabbed buffer and other areas through memory kept between blocks: the
// record must be the one the compression thread makes of the copied picture,
// whatever an earlier, larger block left in that memory.
TEST(CaptureBlocks, BlocksAtScreenDepthArePackedAtOnceAsTheCopyWouldBe)
{
    struct Take {
        Rect area;
        RowOrder order;
        bool screenDepth;
    };
    const Take takes[] = {
        { { 0, 0, 37, 11 }, RowOrder::TopDown, true }, // whole rows, in place
        { { 0, 4, 37, 5 }, RowOrder::TopDown, true },
        { { 1, 0, 37, 11 }, RowOrder::TopDown, true }, // not whole rows
        { { 3, 2, 8, 9 }, RowOrder::TopDown, true }, // odd width after a wider block
        { { 36, 10, 37, 11 }, RowOrder::TopDown, true }, // the last pixel
        { { 0, 0, 37, 11 }, RowOrder::BottomUp, true }, // rows stored the other way
        { { 0, 0, 37, 11 }, RowOrder::TopDown, false }, // widened to 24 bits first
    };
    std::vector<uint8_t> rows;
    for (const FormatCase& f : kFormats) {
        const ScreenFormat format = formatOf(f);
        for (const Take& t : takes) {
            SCOPED_TRACE(std::string(f.name) + " area " + std::to_string(t.area.left) + ","
                + std::to_string(t.area.top) + " " + std::to_string(t.area.width()) + "x"
                + std::to_string(t.area.height()) + (t.order == RowOrder::BottomUp ? " bottom-up" : "")
                + (t.screenDepth ? "" : " 24-bit"));
            const auto buffer = randomBuffer({ 37, 11 }, f.bitsPerPixel, t.order, 5);
            if (!rows.empty())
                std::fill(rows.begin(), rows.end(), uint8_t(0xA5)); // leftovers of earlier blocks
            rect_item frame;
            ASSERT_TRUE(takeBlock(frame, 0, *buffer, t.area, format, t.screenDepth, rows));
            SurfacePtr copy = t.screenDepth ? copyBlockScreen(*buffer, t.area, format)
                                            : copyBlock24(*buffer, t.area, format);
            ASSERT_TRUE(copy);
            const bool packed = t.screenDepth && f.bitsPerPixel != 8;
            EXPECT_EQ(frame.captured[0] == nullptr, packed);
            if (packed) {
                EXPECT_EQ(frame.kinds[0], BLOCK_PACKED);
                EXPECT_EQ(frame.data[0], lossless_encode(*copy, kCapturePackMethod));
            } else {
                ASSERT_TRUE(frame.captured[0]);
                EXPECT_TRUE(*frame.captured[0] == *copy);
                EXPECT_TRUE(frame.data[0].empty());
            }
        }
    }
}

TEST(CaptureBlocks, BlocksSpanningMostOfTheWidthTakeWholeRowsWherePackedInPlace)
{
    struct Case {
        const char* name;
        std::vector<Rect> areas; // the first is the block asked about
        int bitsPerPixel;
        RowOrder order;
        bool screenDepth;
        Rect expected;
    };
    const Case cases[] = {
        { "three quarters", { { 10, 2, 40, 5 } }, 32, RowOrder::TopDown, true, { 0, 2, 40, 5 } },
        { "16-bit, at the left", { { 0, 0, 31, 12 } }, 16, RowOrder::TopDown, true, { 0, 0, 40, 12 } },
        { "less than three quarters", { { 11, 2, 40, 5 } }, 32, RowOrder::TopDown, true, { 11, 2, 40, 5 } },
        { "rows cross another block", { { 0, 0, 35, 4 }, { 36, 3, 40, 6 } }, 32, RowOrder::TopDown, true,
            { 0, 0, 35, 4 } },
        { "rows clear of another block", { { 2, 0, 40, 3 }, { 0, 5, 10, 8 } }, 32, RowOrder::TopDown, true,
            { 0, 0, 40, 3 } },
        { "bottom-up rows", { { 2, 2, 40, 5 } }, 32, RowOrder::BottomUp, true, { 2, 2, 40, 5 } },
        { "widened to 24 bits", { { 2, 2, 40, 5 } }, 32, RowOrder::TopDown, false, { 2, 2, 40, 5 } },
        { "8-bit screen", { { 2, 2, 40, 5 } }, 8, RowOrder::TopDown, true, { 2, 2, 40, 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto buffer = randomBuffer({ 40, 12 }, c.bitsPerPixel, c.order, 3);
        ScreenFormat format;
        format.bitsPerPixel = c.bitsPerPixel;
        format.redMask = c.bitsPerPixel == 16 ? 0xF800 : 0xFF0000;
        format.greenMask = c.bitsPerPixel == 16 ? 0x7E0 : 0xFF00;
        format.blueMask = c.bitsPerPixel == 16 ? 0x1F : 0xFF;
        EXPECT_EQ(blockArea(*buffer, c.areas, 0, format, c.screenDepth), c.expected);
    }
}

TEST(CaptureBlocks, AnAreaOutsideTheBufferGivesNoBlock)
{
    ScreenFormat format;
    const auto buffer = randomBuffer({ 16, 8 }, 32, RowOrder::TopDown, 1);
    for (const Rect& area :
        { Rect { 0, 0, 17, 8 }, Rect { -1, 0, 4, 4 }, Rect { 2, 2, 2, 5 }, Rect { 0, 7, 4, 9 } }) {
        EXPECT_FALSE(copyBlock24(*buffer, area, format));
        EXPECT_FALSE(copyBlockScreen(*buffer, area, format));
        rect_item frame;
        std::vector<uint8_t> rows;
        EXPECT_FALSE(takeBlock(frame, 0, *buffer, area, format, true, rows));
    }
}

} // namespace
} // namespace kv

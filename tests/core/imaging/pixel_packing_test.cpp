/*
 * Sends pixel buffers through the packed record and back, and checks that size-dependent stride,
 * masks, palette and pixel rows survive. The tests fill a buffer with values that depend on
 * position, encode it under a screen format and compare the decoded surface with the buffer.
 * Encoder and decoder are therefore tested as a pair, with the buffer as the reference. Depths
 * that the encoder cannot take are expected to give an empty record.
 */
#include "core/imaging/pixel_packing.h"

#include "image_checks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

using kvtest::screenFormat;

// Pixel (0, 0) gets 0x01020304, (1, 0) gets 0x02040608 and (0, 1) gets 0x11325374, so rows or
// columns that trade places do not compare equal.
void fillDistinct(PixelBuffer& b)
{
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            b.setPixel(x, y, uint32_t(0x01020304u * (x + 1) + 0x10305070u * y));
}

// Stops at the last pixel byte of a row, so padding may differ: 5 pixels of 24 bits compare 15
// bytes of a 16-byte stride.
bool sameRows(const Surface& s, const PixelBuffer& b)
{
    const size_t bytes = size_t(b.width()) * b.bytesPerPixel();
    for (int y = 0; y < b.height(); ++y)
        if (std::memcmp(s.row(y), b.scanLine(y), bytes) != 0)
            return false;
    return true;
}

TEST(PixelPacking, CapturedBlocksBecomeTopDownRecords)
{
    struct Case {
        int depth;
        RowOrder order;
        ScreenPixelFormat format;
        // Expected bytes per row, padded to a multiple of 4: five pixels take 15, 10 or 20 bytes
        // and give 16, 12 or 20.
        uint16_t stride;
    };
    const Case cases[] = {
        { 24, RowOrder::BottomUp, screenFormat(24, 0xFF0000, 0xFF00, 0xFF), 16 },
        { 24, RowOrder::TopDown, screenFormat(24, 0xFF, 0xFF00, 0xFF0000), 16 },
        { 16, RowOrder::BottomUp, screenFormat(16, 0xF800, 0x7E0, 0x1F), 12 },
        { 32, RowOrder::TopDown, screenFormat(32, 0xFF0000, 0xFF00, 0xFF), 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        PixelBuffer block({ 5, 3 }, c.depth, c.order);
        fillDistinct(block);
        PackedImage record = lossless_encode_pixels(block, c.format, PACK_LZO);
        auto header = PackedImageHeader::read(record);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->method, PACK_LZO);
        SurfacePtr s = lossless_decode(record);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->depth(), c.depth);
        EXPECT_EQ(s->stride(), c.stride);
        EXPECT_EQ(s->palette_count(), 0);
        EXPECT_EQ(s->red_mask(), c.format.red_mask);
        EXPECT_EQ(s->blue_mask(), c.format.blue_mask);
        EXPECT_TRUE(sameRows(*s, block));
    }
    // An 8-bit block is refused here, while lossless_encode_surface below accepts that depth
    // together with a palette.
    EXPECT_TRUE(lossless_encode_pixels(
        PixelBuffer({ 2, 2 }, 8, RowOrder::BottomUp), screenFormat(8, 0, 0, 0), PACK_ZLIB)
                    .empty());
}

// Keeps a screen buffer whose rows are wider than its pixels.
struct WideRows : PixelBuffer::Storage {
    std::vector<uint8_t> bytes;
};

TEST(PixelPacking, ScreenKeepsItsPitchAndPalette)
{
    // A 32-bit screen with 8 spare bytes after each row.
    auto storage = std::make_unique<WideRows>();
    // Three rows of 28 bytes: 5 × 4 for the pixels and 8 spare.
    storage->bytes.assign(3 * 28, 0xEE);
    // Taken before the storage is moved into the buffer; moving the unique_ptr leaves the vector's
    // bytes where they are.
    uint8_t* bits = storage->bytes.data();
    PixelBuffer screen({ 5, 3 }, 32, RowOrder::TopDown, bits, 28, std::move(storage));
    fillDistinct(screen);
    const auto f32 = screenFormat(32, 0xFF0000, 0xFF00, 0xFF);
    SurfacePtr s = lossless_decode(lossless_encode_surface(screen, f32, nullptr, PACK_LZO));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->stride(), 28);
    EXPECT_EQ(s->green_mask(), 0xFF00u);
    EXPECT_TRUE(sameRows(*s, screen));

    // An 8-bit screen: the given palette, else the format's.
    ScreenPixelFormat f8 = screenFormat(8, 0, 0, 0);
    std::array<uint8_t, 1024> given {};
    // Entry i is { i, 255 − i, 7, 1 }. The format's own palette starts its entries with 9 instead,
    // which tells the two apart after decoding.
    for (int i = 0; i < 256; ++i) {
        given[i * 4] = uint8_t(i), given[i * 4 + 1] = uint8_t(255 - i), given[i * 4 + 2] = 7,
                  given[i * 4 + 3] = 1;
        f8.palette[i * 4] = 9;
    }
    PixelBuffer indexed({ 3, 2 }, 8, RowOrder::BottomUp);
    fillDistinct(indexed);
    SurfacePtr withPalette = lossless_decode(lossless_encode_surface(indexed, f8, given.data(), PACK_ZLIB));
    ASSERT_TRUE(withPalette);
    EXPECT_EQ(withPalette->palette_count(), 256);
    EXPECT_EQ(withPalette->red_mask(), 0u);
    // Decoded entries have 3 bytes, so entry 200 starts at byte 600 and the fourth byte given is
    // gone.
    EXPECT_EQ(std::vector<uint8_t>(withPalette->palette() + 3 * 200, withPalette->palette() + 3 * 201),
        (std::vector<uint8_t> { 200, 55, 7 }));
    EXPECT_TRUE(sameRows(*withPalette, indexed));
    SurfacePtr ownPalette = lossless_decode(lossless_encode_surface(indexed, f8, nullptr, PACK_ZLIB));
    ASSERT_TRUE(ownPalette);
    EXPECT_EQ(ownPalette->palette()[3 * 17], 9);

    // An 8-bit buffer with a 32-bit format: depths that disagree give an empty record.
    EXPECT_TRUE(lossless_encode_surface(indexed, f32, nullptr, PACK_ZLIB).empty());
}

} // namespace
} // namespace kv

/*
 * Checks bitmap_serialize in both directions: a Dib written to a forWriting archive must come back
 * equal from a forReading archive. store does the writing half and hands the raw record to the
 * tests, which inspect it, read it back, or patch its fields to make bad input. A record that is
 * refused leaves the archive unmoved and the pointer empty, while one that ends inside its pixels
 * throws instead.
 */
#include "core/imaging/bitmap_serialize.h"

#include "platform/bitmap_headers.h"
#include "platform/cursor_image.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Takes ownership of the Dib, so callers that still need theirs pass a copy.
std::vector<uint8_t> store(std::unique_ptr<Dib> bitmap)
{
    Archive ar = Archive::forWriting();
    EXPECT_TRUE(bitmap_serialize(bitmap, ar));
    return ar.takeBytes();
}

TEST(BitmapSerialize, MonochromeMaskRecordAndRoundTrip)
{
    CursorImage arrow = CursorImage::arrow();
    std::vector<uint8_t> bytes = store(std::make_unique<Dib>(*arrow.mask));
    const uint32_t sizeImage = 4 * 64; // 32 pixels of 1 bit per row, 64 rows
    // File header, info header, two 4-byte palette entries and 256 bytes of rows make 318, with
    // the rows starting at 62.
    ASSERT_EQ(bytes.size(), 14u + 40 + 8 + sizeImage);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(readLe32(&bytes[2]), bytes.size());
    EXPECT_EQ(readLe32(&bytes[10]), 14u + 40 + 8);

    Archive in = Archive::forReading(bytes);
    std::unique_ptr<Dib> back;
    ASSERT_TRUE(bitmap_serialize(back, in));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(*back == *arrow.mask);
    EXPECT_EQ(store(std::move(back)), bytes);
}

TEST(BitmapSerialize, ColourRoundTrip)
{
    auto dib = CreateDib32(5, 3);
    for (int32_t x = 0; x < 5; ++x)
        dib->setPixel(x, 1, 0x80000000u | uint32_t(x * 40));
    std::vector<uint8_t> bytes = store(std::make_unique<Dib>(*dib));
    Archive in = Archive::forReading(bytes);
    std::unique_ptr<Dib> back;
    ASSERT_TRUE(bitmap_serialize(back, in));
    EXPECT_TRUE(*back == *dib);
}

TEST(BitmapSerialize, WhatIsNotADibLeavesTheArchiveWhereItWas)
{
    std::vector<uint8_t> good = store(CreateDib32(4, 4));
    // Offsets count from the start of the record, so 14 + n is byte n of the 40-byte header.
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> f = good;
        writeLe32(&f[at], v);
        return f;
    };
    // 0x40000001 colours times 4 is 0x100000004, which wraps to 4 in 32 bits and would look like a
    // tiny palette.
    const std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(20, 0), // fewer than the two headers
        patched(14, 12), // not a 40-byte header
        patched(14 + 20, 8), // biSizeImage below the rows
        patched(14 + 32, 0x40000001), // colour count × 4 overflowing 32 bits
        patched(14 + 4, 0), // width 0
    };
    for (const auto& bytes : bad) {
        std::unique_ptr<Dib> bitmap;
        Archive again = Archive::forReading(bytes);
        EXPECT_FALSE(bitmap_serialize(bitmap, again));
        EXPECT_EQ(again.tell(), 0u);
        EXPECT_FALSE(bitmap);
    }

    // A bitmap cut short inside its bits is the end of the data.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + 60);
    // The two headers take 54 of the 60 bytes, leaving 6 of the 64 pixel bytes.
    Archive in = Archive::forReading(cut);
    std::unique_ptr<Dib> bitmap;
    try {
        bitmap_serialize(bitmap, in);
        ADD_FAILURE() << "read a bitmap cut short";
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.cause(), ArchiveException::Cause::EndOfFile);
    }
}

} // namespace
} // namespace kv

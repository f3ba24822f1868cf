/*
 * Checks the conversions between surfaces, bitmaps, cursors and icons. The expected values spell
 * out where the channel bytes land, since surfaces are compared as bytes in memory and bitmaps as
 * pixel numbers. Cursor masks become 8-bit surfaces whose palette carries alpha, with index 255 as
 * the transparent entry.
 */
#include "core/imaging/surface_bitmap.h"

#include "core/imaging/packed_image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

TEST(SurfaceBitmap, ToBitmapIsUprightAndKeepsTheTopByte)
{
    SurfacePtr s = surface_alloc(2, 2, 32, 0xFF0000, 0xFF00, 0xFF);
    const uint8_t top[4] = { 1, 2, 3, 0x7F }; // blue, green, red, alpha
    std::memcpy(s->row(0), top, 4);
    auto dib = surface_to_bitmap(*s);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->bitCount(), 32);
    // The first byte in memory is the lowest of the number, so 1, 2, 3, 0x7F reads as 0x7F030201.
    EXPECT_EQ(dib->pixel(0, 0), 0x7F030201u);
    EXPECT_EQ(dib->pixel(0, 1), 0u);

    // Through the record, 8-bit through the palette into 24 bits.
    SurfacePtr p = surface_alloc(3, 1, 8, 0, 0, 0);
    // Palette entry 2 starts at byte 6 as red, green, blue; 10, 20, 30 then reads as 0x0A141E in
    // the bitmap.
    p->palette()[6] = 10, p->palette()[7] = 20, p->palette()[8] = 30;
    p->row(0)[2] = 2;
    auto bitmap = record_to_bitmap(lossless_encode(*p, PACK_ZLIB));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->bitCount(), 24);
    EXPECT_EQ(bitmap->pixel(2, 0), 0x0A141Eu);
}

TEST(SurfaceBitmap, FromBitmap32GivesAlphaRedGreenBlueBytes)
{
    auto dib = CreateDib32(1, 2);
    dib->setPixel(0, 0, 0x80112233);
    SurfacePtr s = surface_from_bitmap32(*dib);
    ASSERT_TRUE(s);
    // The pixel's highest byte comes first, the reverse of the 32-bit layout in the test above, so
    // red is the second byte and its mask 0xFF00.
    const uint8_t want[4] = { 0x80, 0x11, 0x22, 0x33 };
    EXPECT_EQ(0, std::memcmp(s->row(0), want, 4));
    EXPECT_EQ(s->red_mask(), 0xFF00u);
    // A 24-bit bitmap is refused with a null surface.
    EXPECT_FALSE(surface_from_bitmap32(*create_dib24(1, 1)));
}

TEST(SurfaceBitmap, InvertingIBeamBecomesOpaqueBlack)
{
    CursorImage ibeam = CursorImage::ibeam();
    SurfacePtr s = surface_from_cursor_mask(*ibeam.mask, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width(), 32);
    EXPECT_EQ(s->height(), 32);
    EXPECT_EQ(s->paletteEntrySize(), 4);
    const uint8_t* pal = s->palette();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The mask is 64 rows high for a 32-row cursor: the AND half on top and the XOR half
            // below, where the inverting pixels are set.
            bool drawn = ibeam.mask->pixel(x, y + 32) != 0;
            const uint8_t index = s->row(y)[x];
            if (drawn)
                EXPECT_EQ(0, std::memcmp(pal + index * 4, "\0\0\0\xFF", 4)) << x << "," << y;
            else
                EXPECT_EQ(index, 255) << x << "," << y;
        }
    EXPECT_EQ(pal[255 * 4 + 3], 0);

    // The arrow keeps its two colours as the first entries.
    SurfacePtr a = surface_from_cursor_mask(*CursorImage::arrow().mask, 0);
    EXPECT_EQ(a->row(0)[0], 0); // black outline first
    EXPECT_EQ(a->row(2)[1], 1); // then white
    EXPECT_EQ(0, std::memcmp(a->palette() + 4, "\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(a->row(0)[5], 255);
}

TEST(SurfaceBitmap, RegionToIcon)
{
    auto dib = create_dib24(4, 4);
    dib->setPixel(2, 3, 0x445566);
    auto icon = bitmap_region_to_icon(*dib, 1, 1, 3, 3);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isIcon);
    EXPECT_EQ(icon->size(), (Size { 3, 3 }));
    // The region starts at (1, 1), so source pixel (2, 3) lands at (1, 2).
    EXPECT_EQ(icon->colour->pixel(1, 2), 0x445566u);
}

} // namespace
} // namespace kv

/*
 * Checks filling, copying and recolouring directly on surface bytes. The surfaces are a few pixels
 * large, so expected bytes can be worked out by hand from depth and masks. The cases concentrate
 * on rectangles that leave the surface and on copies between different pixel layouts.
 */
#include "core/imaging/surface_ops.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

TEST(SurfaceOps, FillClampsNegativeOriginWithoutShortening)
{
    SurfacePtr s = surface_alloc(20, 4, 8, 0, 0, 0);
    // The origin moves from −5 to 0 but the width stays 10, so columns 0 to 9 are filled, not 0 to
    // 4. An 8-bit surface takes the low byte of 0x1234.
    surface_fill_rect(*s, -5, 1, 10, 2, 0x1234);
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(s->row(0)[x], 0);
        EXPECT_EQ(s->row(1)[x], x < 10 ? 0x34 : 0) << x;
        EXPECT_EQ(s->row(2)[x], x < 10 ? 0x34 : 0) << x;
    }
    SurfacePtr t = surface_alloc(4, 4, 32, 0xFF0000, 0xFF00, 0xFF);
    // The rectangle is cut at the right and bottom edges. Pixel 3 starts at byte 12 and holds the
    // colour's low byte first.
    surface_fill_rect(*t, 2, 2, 100, 100, 0xAABBCCDD);
    EXPECT_EQ(t->row(3)[12], 0xDD);
    EXPECT_EQ(t->row(3)[15], 0xAA);
    EXPECT_EQ(t->row(1)[12], 0);
}

TEST(SurfaceOps, BlitConvertsBetweenLayouts)
{
    // 24-bit blue, green, red into 32-bit with the same channel layout.
    SurfacePtr src = surface_alloc(3, 2, 24, 0xFF0000, 0xFF00, 0xFF);
    for (int i = 0; i < 9; ++i)
        src->row(1)[i] = uint8_t(10 * i + 1);
    SurfacePtr dst = surface_alloc(3, 2, 32, 0xFF0000, 0xFF00, 0xFF);
    surface_blit(*dst, 0, 0, *src, 0, 0, 3, 2);
    for (int x = 0; x < 3; ++x)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(dst->row(1)[x * 4 + k], src->row(1)[x * 3 + k]);

    // 32-bit with other masks: channels move, alpha bits are 0.
    SurfacePtr argb = surface_alloc(1, 1, 32, 0xFF00, 0xFF0000, 0xFF000000);
    const uint8_t px[4] = { 0x11, 0x22, 0x33, 0x99 }; // blue, green, red, alpha
    std::memcpy(dst->row(0), px, 4);
    surface_blit(*argb, 0, 0, *dst, 0, 0, 1, 1);
    const uint8_t want[4] = { 0, 0x33, 0x22, 0x11 };
    EXPECT_EQ(0, std::memcmp(argb->row(0), want, 4));

    // 16-bit 5-6-5 channels are widened, not copied as small numbers.
    SurfacePtr s16 = surface_alloc(1, 1, 16, 0xF800, 0x7E0, 0x1F);
    // All 16 bits set: 31 << 3 is 0xF8 and 63 << 2 is 0xFC, so the low bits stay empty and white
    // does not reach 0xFF.
    s16->row(0)[0] = 0xFF, s16->row(0)[1] = 0xFF;
    SurfacePtr d24 = surface_alloc(1, 1, 24, 0xFF0000, 0xFF00, 0xFF);
    surface_blit(*d24, 0, 0, *s16, 0, 0, 1, 1);
    EXPECT_EQ(d24->row(0)[0], 0xF8);
    EXPECT_EQ(d24->row(0)[1], 0xFC);
    EXPECT_EQ(d24->row(0)[2], 0xF8);

    // 8-bit source through its palette; a true-colour source leaves an 8-bit destination alone.
    SurfacePtr p8 = surface_alloc(1, 1, 8, 0, 0, 0);
    // Sets the red of palette entry 5, which arrives in the third byte of a blue, green, red
    // pixel.
    p8->palette()[5 * 3] = 200, p8->row(0)[0] = 5;
    surface_blit(*d24, 0, 0, *p8, 0, 0, 1, 1);
    EXPECT_EQ(d24->row(0)[2], 200);
    surface_blit(*p8, 0, 0, *d24, 0, 0, 1, 1);
    EXPECT_EQ(p8->row(0)[0], 5);
}

TEST(SurfaceOps, ColorizeBlackToWhiteKeepsOpaquePixels)
{
    SurfacePtr s = surface_alloc(4, 1, 32, 0xFF0000, 0xFF00, 0xFF);
    const uint8_t px[16] = { 0, 0, 0, 255, 10, 128, 250, 255, 255, 255, 255, 255, 20, 40, 60, 128 };
    std::memcpy(s->row(0), px, 16);
    surface_colorize(*s, 0x000000, 0xFFFFFF);
    // Covers the three opaque pixels, where this colour range should change nothing beyond
    // rounding. The half-transparent fourth is checked for its alpha alone.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(s->row(0)[i], px[i], 1) << i;
    EXPECT_EQ(s->row(0)[15], 128);
}

} // namespace
} // namespace kv

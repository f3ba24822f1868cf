/*
 * Checks the masks and hotspots of pointer images, where a white mask pixel lets the screen show
 * and a black one is opaque, and how mask and colour are stacked into one bitmap.
 */
#include "platform/cursor_image.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CursorImage, BuiltInPointers)
{
    CursorImage arrow = CursorImage::arrow();
    EXPECT_EQ(arrow.size(), (Size { 32, 32 }));
    EXPECT_EQ(arrow.hotspot, (Point { 0, 0 }));
    EXPECT_EQ(arrow.mask->pixel(0, 0), 0u); // opaque tip
    EXPECT_EQ(arrow.mask->pixel(31, 31), 0xFFFFFFu); // transparent corner
    // Rows from 32 on are the mask's second half: black above and white below gives white, white
    // in both inverts the screen.
    EXPECT_EQ(arrow.mask->pixel(1, 2 + 32), 0xFFFFFFu); // white inside

    CursorImage ibeam = CursorImage::ibeam();
    EXPECT_EQ(ibeam.hotspot, (Point { 16, 16 }));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(ibeam.mask->pixel(x, y), 0xFFFFFFu); // inverting throughout
    EXPECT_EQ(ibeam.mask->pixel(16, 16 + 32), 0xFFFFFFu);
}

TEST(CursorImage, ArgbPointersStackMaskAboveColour)
{
    const uint32_t px[2] = { 0x00000000, 0xFF102030 };
    auto c = CursorImage::fromArgb32(2, 1, px, { 1, 0 });
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), (Size { 2, 1 }));
    EXPECT_EQ(c->mask->pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(c->mask->pixel(1, 0), 0u);
    auto stacked = StackCursorBitmaps(*c);
    ASSERT_TRUE(stacked);
    // One mask row above one colour row: (0, 0) is the transparent pixel's mask, (1, 1) the opaque
    // pixel's colour with its alpha kept.
    EXPECT_EQ(stacked->height(), 2);
    EXPECT_EQ(stacked->pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(stacked->pixel(1, 1), 0xFF102030u);

    CursorImage mono = CursorImage::arrow();
    auto same = StackCursorBitmaps(mono);
    // A monochrome pointer's mask already holds both halves, so stacking adds nothing.
    EXPECT_TRUE(*same == *mono.mask);
    EXPECT_FALSE(StackCursorBitmaps(CursorImage {}));
}

} // namespace
} // namespace kv

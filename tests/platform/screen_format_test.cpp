#include "platform/screen_format.h"

#include <gtest/gtest.h>

namespace {

// The start fills of the grab buffers must differ from each other and from
// black in every format, or a black screen gives no first frame.
TEST(ScreenFormat, StartFillsStayDistinctAndNotBlack)
{
    kv::ScreenFormat rgb888;
    kv::ScreenFormat rgb565;
    rgb565.bitsPerPixel = 16;
    rgb565.redMask = 0xF800;
    rgb565.greenMask = 0x07E0;
    rgb565.blueMask = 0x001F;
    kv::ScreenFormat indexed;
    indexed.bitsPerPixel = 8;
    indexed.redMask = indexed.greenMask = indexed.blueMask = 0;

    const kv::Colour first { 0x030201 }, second { 0x010203 };
    EXPECT_EQ(rgb888.fillPixel(first), 0x010203u); // red 1, green 2, blue 3 as 0xRRGGBB pixels
    EXPECT_EQ(rgb565.fillPixel(first), (1u << 11) | (2u << 5) | 3u);
    for (const kv::ScreenFormat& f : { rgb888, rgb565, indexed }) {
        EXPECT_NE(f.fillPixel(first), f.fillPixel(second));
        EXPECT_NE(f.fillPixel(first), 0u);
        EXPECT_NE(f.fillPixel(second), 0u);
    }
    EXPECT_EQ(rgb888.colourBits(), 0xFFFFFFu);
    EXPECT_EQ(rgb565.colourBits(), 0xFFFFu);
}

} // namespace

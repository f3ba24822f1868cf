#include "platform/grabber.h"

#include <gtest/gtest.h>

namespace {

using kv::PixelBuffer;
using kv::Rect;
using kv::RowOrder;

TEST(DownscalePixels, AveragesEachBoxPerByte)
{
    kv::ScreenFormat f;
    PixelBuffer src({ 4, 2 }, 32, RowOrder::TopDown);
    src.setPixel(0, 0, 0x00FF0000);
    src.setPixel(1, 1, 0x000000FF);
    src.fillRect(Rect { 2, 0, 4, 2 }, 0x00102030);
    PixelBuffer dst({ 2, 1 }, 32, RowOrder::TopDown);
    kv::downscalePixels(src, src.size(), 2, f, dst);
    EXPECT_EQ(dst.pixel(0, 0), 0x003F003Fu);
    EXPECT_EQ(dst.pixel(1, 0), 0x00102030u);
}

TEST(DownscalePixels, AveragesFiveSixFiveFields)
{
    kv::ScreenFormat f;
    f.bitsPerPixel = 16;
    f.redMask = 0xF800;
    f.greenMask = 0x07E0;
    f.blueMask = 0x001F;
    PixelBuffer src({ 2, 2 }, 16, RowOrder::TopDown);
    src.setPixel(0, 0, 0xF800); // red 31
    src.setPixel(1, 0, 0x07E0); // green 63
    src.setPixel(0, 1, 0x001F); // blue 31
    PixelBuffer dst({ 1, 1 }, 16, RowOrder::TopDown);
    kv::downscalePixels(src, src.size(), 2, f, dst);
    EXPECT_EQ(dst.pixel(0, 0), (7u << 11) | (15u << 5) | 7u);
}

// A change in the columns and rows left over after the last whole box must
// still reach the reduced picture, or the differencing never sees it.
TEST(DownscalePixels, LeftoverColumnsAndRowsJoinTheLastBox)
{
    kv::ScreenFormat f;
    PixelBuffer src({ 10, 9 }, 32, RowOrder::BottomUp);
    PixelBuffer before({ 2, 2 }, 32, RowOrder::TopDown), after({ 2, 2 }, 32, RowOrder::TopDown);
    kv::downscalePixels(src, src.size(), 4, f, before);
    src.setPixel(9, 8, 0x00FFFFFF); // outside every whole 4 × 4 box
    kv::downscalePixels(src, src.size(), 4, f, after);
    EXPECT_EQ(before.pixel(1, 1), 0u);
    EXPECT_EQ(after.pixel(1, 1), 0x00080808u); // one white pixel among 6 × 5: 255 / 30
    EXPECT_EQ(after.pixel(0, 0), 0u);
}

} // namespace

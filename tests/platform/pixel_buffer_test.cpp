#include "platform/pixel_buffer.h"

#include <gtest/gtest.h>

namespace {

using kv::PixelBuffer;
using kv::Rect;
using kv::RowOrder;

TEST(PixelBuffer, RowsArePaddedAndBottomUpStoresTheLastRowFirst)
{
    EXPECT_EQ(PixelBuffer::strideFor(3, 24), 12);
    EXPECT_EQ(PixelBuffer::strideFor(3, 16), 8);
    EXPECT_EQ(PixelBuffer::strideFor(5, 8), 8);

    PixelBuffer b({ 3, 4 }, 24, RowOrder::BottomUp);
    b.setPixel(2, 0, 0x123456);
    EXPECT_EQ(b.bits()[3 * 12 + 6], 0x56); // top row stored last, little-endian pixel
    EXPECT_EQ(b.bits()[3 * 12 + 8], 0x12);
    EXPECT_EQ(b.pixel(2, 0), 0x123456u);
}

TEST(PixelBuffer, CopyPixelsBetweenRowOrdersKeepsThePicture)
{
    PixelBuffer top({ 6, 5 }, 16, RowOrder::TopDown);
    top.fillRect(Rect { 1, 1, 4, 3 }, 0xF800);
    top.fillRect(Rect { 5, 4, 9, 9 }, 0x001F); // clipped to the buffer
    PixelBuffer bottom({ 8, 6 }, 16, RowOrder::BottomUp);
    kv::copyPixels(top, 0, 0, bottom, 2, 1, 6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bottom.pixel(x + 2, y + 1), top.pixel(x, y)) << x << ", " << y;
    EXPECT_EQ(bottom.pixel(0, 0), 0u);
    EXPECT_THROW(kv::copyPixels(top, 1, 0, bottom, 0, 0, 6, 5), std::out_of_range);
}

} // namespace

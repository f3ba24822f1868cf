/*
 * Checks how a pixel buffer lays out its rows, shows memory it does not own and copies between row
 * orders. The tests compare pixel() with raw bytes or with memory they hold themselves, so a
 * mistake shared by writing and reading would still show.
 */
#include "platform/pixel_buffer.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kv::PixelBuffer;
using kv::Rect;
using kv::RowOrder;

TEST(PixelBuffer, RowsArePaddedAndBottomUpStoresTheLastRowFirst)
{
    // Rows are rounded up to 4 bytes: 9 become 12, 6 become 8 and 5 become 8.
    EXPECT_EQ(PixelBuffer::strideFor(3, 24), 12);
    EXPECT_EQ(PixelBuffer::strideFor(3, 16), 8);
    EXPECT_EQ(PixelBuffer::strideFor(5, 8), 8);

    PixelBuffer b({ 3, 4 }, 24, RowOrder::BottomUp);
    b.setPixel(2, 0, 0x123456);
    EXPECT_EQ(b.bits()[3 * 12 + 6], 0x56); // top row stored last, little-endian pixel
    EXPECT_EQ(b.bits()[3 * 12 + 8], 0x12);
    EXPECT_EQ(b.pixel(2, 0), 0x123456u);
}

// A buffer that shows other memory reads it with that memory's stride, lets
// its keeper go when it shows something else, and gets memory of its own
// back.
TEST(PixelBuffer, AdoptedMemoryIsReadWithItsStrideAndItsKeeperGoesWithIt)
{
    // Counts the living keepers, so alive tells when the buffer lets one go.
    struct Keeper : PixelBuffer::Storage {
        explicit Keeper(int& alive)
            : alive(alive)
        {
            ++alive;
        }
        ~Keeper() override { --alive; }
        int& alive;
    };
    int alive = 0;
    std::vector<uint32_t> memory(10 * 4, 0);
    memory[2 * 10 + 1] = 0xABCDEF; // row 2, column 1 of a picture 10 pixels wide

    PixelBuffer b({ 3, 3 }, 32, RowOrder::TopDown);
    // Starts at row 1 of the memory, so its row 2 is the buffer's row 1. The stride is 10 pixels
    // of 4 bytes.
    b.adopt(reinterpret_cast<uint8_t*>(memory.data() + 10 + 0), 40, std::make_unique<Keeper>(alive));
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(b.stride(), 40);
    EXPECT_EQ(b.pixel(1, 1), 0xABCDEFu);
    b.adopt(reinterpret_cast<uint8_t*>(memory.data()), 40, std::make_unique<Keeper>(alive));
    EXPECT_EQ(alive, 1) << "the first keeper went with its memory";
    EXPECT_EQ(b.pixel(1, 2), 0xABCDEFu);

    b.adopt(nullptr, 0, nullptr);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(b.stride(), 12);
    b.fill(0x123456);
    EXPECT_EQ(memory[2 * 10 + 1], 0xABCDEFu) << "its own memory again";
    // Three pixels of 32 bits need 12 bytes, so a stride of 8 is refused.
    EXPECT_THROW(b.adopt(reinterpret_cast<uint8_t*>(memory.data()), 8, nullptr), std::invalid_argument);
}

TEST(PixelBuffer, CopyPixelsBetweenRowOrdersKeepsThePicture)
{
    PixelBuffer top({ 6, 5 }, 16, RowOrder::TopDown);
    top.fillRect(Rect { 1, 1, 4, 3 }, 0xF800);
    // Only pixel (5, 4) lies inside the 6 by 5 buffer.
    top.fillRect(Rect { 5, 4, 9, 9 }, 0x001F); // clipped to the buffer
    PixelBuffer bottom({ 8, 6 }, 16, RowOrder::BottomUp);
    kv::copyPixels(top, 0, 0, bottom, 2, 1, 6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bottom.pixel(x + 2, y + 1), top.pixel(x, y)) << x << ", " << y;
    // The copy begins at (2, 1), so this corner keeps its zero.
    EXPECT_EQ(bottom.pixel(0, 0), 0u);
    // Six columns from column 1 would end past the source's width of 6.
    EXPECT_THROW(kv::copyPixels(top, 1, 0, bottom, 0, 0, 6, 5), std::out_of_range);
}

} // namespace

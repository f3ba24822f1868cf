/*
 * Checks the row padding and row order of a Dib, the sizes and depths it refuses, and the
 * conversion of 1-bit images to 32 bits.
 */
#include "platform/dib.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Dib, LayoutIsBottomUpWithPaddedRows)
{
    auto d = Dib::create(3, 2, 24);
    ASSERT_TRUE(d);
    // Three pixels of 3 bytes make 9, padded to the next multiple of 4.
    EXPECT_EQ(d->stride(), 12);
    d->setPixel(0, 0, 0x112233); // the top row is the last in memory
    EXPECT_EQ(d->bits()[12], 0x33);
    EXPECT_EQ(Dib::create(9, 1, 1)->stride(), 4);
    auto d32 = CreateDib32(5, 2);
    EXPECT_EQ(d32->stride(), 20);
    EXPECT_FALSE(Dib::create(0, 1, 32));
    EXPECT_FALSE(Dib::create(1, 1, 8));
    EXPECT_FALSE(CreateDib32(Dib::kMaxSide + 1, 1));
}

TEST(Dib, CopyAndMaskToDib32)
{
    auto mono = Dib::create(2, 1, 1);
    mono->setPixel(1, 0, 0xFFFFFF);
    auto copy = CopyToDib32(*mono);
    EXPECT_EQ(copy->pixel(0, 0), 0u);
    EXPECT_EQ(copy->pixel(1, 0), 0xFFFFFFu);
    auto mask = MaskToDib32(*mono, 32);
    // A clear mask pixel gets the 32, 0x20, in its top byte; a set one gets 0.
    EXPECT_EQ(mask->pixel(0, 0), 0x20000000u);
    EXPECT_EQ(mask->pixel(1, 0), 0u);
}

} // namespace
} // namespace kv

/*
 * Checks how channel masks turn into the shifts and scales of a screen pixel format. The helpers
 * are tested first, then set_screen_pixel_masks, which has to agree with them for common layouts
 * and for empty masks.
 */
#include "core/imaging/screen_pixel_format.h"

#include "core/imaging/pixel_masks.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ScreenPixelFormat, MaskHelpers)
{
    // No bit is set, so the answer is the word's width; the empty-mask case below expects the same
    // 32 as its shifts.
    EXPECT_EQ(lowest_set_bit(0), 32);
    EXPECT_EQ(lowest_set_bit(1), 0);
    EXPECT_EQ(lowest_set_bit(0x7E0), 5);
    EXPECT_EQ(lowest_set_bit(0x80000000u), 31);
    // 0xF800 >> 11 is 31, five bits and 3 short of a byte; 0x7E0 >> 5 is 63, six bits and 2 short.
    EXPECT_EQ(channel_scale(0xF800, 11), 3);
    EXPECT_EQ(channel_scale(0x7E0, 5), 2);
    EXPECT_EQ(channel_scale(0xFF0000, 16), 2);
}

TEST(ScreenPixelFormat, SetMasks)
{
    struct Case {
        int depth;
        uint32_t r, g, b;
        int shifts[3];
        int scales[3];
    };
    const Case cases[] = {
        { 16, 0xF800, 0x7E0, 0x1F, { 11, 5, 0 }, { 3, 2, 3 } }, // 5-6-5
        { 16, 0x7C00, 0x3E0, 0x1F, { 10, 5, 0 }, { 3, 3, 3 } }, // 5-5-5
        { 16, 0xF000, 0xF00, 0xF0, { 12, 8, 4 }, { 0, 0, 0 } }, // 4-bit channels: no scale
        { 32, 0xFF0000, 0xFF00, 0xFF, { 16, 8, 0 }, { 0, 0, 0 } },
        { 24, 0xF800, 0x7E0, 0x1F, { 11, 5, 0 }, { 0, 0, 0 } }, // scales only for 16 bits
        { 16, 0, 0, 0, { 32, 32, 32 }, { 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << std::hex << c.r);
        ScreenPixelFormat f;
        f.depth = c.depth;
        // Preset to a value no case expects, so an expected 0 shows that the scale was really
        // written.
        f.red_scale = f.green_scale = f.blue_scale = 9;
        set_screen_pixel_masks(f, c.r, c.g, c.b);
        EXPECT_EQ(f.red_mask, c.r);
        EXPECT_EQ(f.blue_mask, c.b);
        EXPECT_EQ((std::vector<int> { f.red_shift, f.green_shift, f.blue_shift }),
            (std::vector<int> { c.shifts[0], c.shifts[1], c.shifts[2] }));
        EXPECT_EQ((std::vector<int> { f.red_scale, f.green_scale, f.blue_scale }),
            (std::vector<int> { c.scales[0], c.scales[1], c.scales[2] }));
    }
}

} // namespace
} // namespace kv

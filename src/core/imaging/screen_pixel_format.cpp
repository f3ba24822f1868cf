/*
 * Derives the shifts and scales the encoders read from a grabber's screen format, depth first,
 * then masks, then palette.
 */
#include "core/imaging/screen_pixel_format.h"

#include "core/imaging/pixel_masks.h"

namespace kv {

namespace {

int scale16(uint32_t mask, int shift)
{
    // Shifting a 32-bit value by 32 or more is undefined, so such a shift gives scale 0.
    if (shift >= 32)
        return 0;
    uint32_t v = mask >> shift;
    // Mask 0xF800 shifted by 11 is 31, scale 3; mask 0x7E0 shifted by 5 is 63, scale 2.
    return v == 31 ? 3 : v == 63 ? 2 : 0;
}

} // namespace

void set_screen_pixel_masks(ScreenPixelFormat& f, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask)
{
    f.red_mask = red_mask;
    f.green_mask = green_mask;
    f.blue_mask = blue_mask;
    f.red_shift = lowest_set_bit(red_mask);
    f.green_shift = lowest_set_bit(green_mask);
    f.blue_shift = lowest_set_bit(blue_mask);
    f.red_scale = f.green_scale = f.blue_scale = 0;
    if (f.depth == 16) {
        f.red_scale = scale16(red_mask, f.red_shift);
        f.green_scale = scale16(green_mask, f.green_shift);
        f.blue_scale = scale16(blue_mask, f.blue_shift);
    }
}

ScreenPixelFormat screen_pixel_format_from(const ScreenFormat& screen)
{
    ScreenPixelFormat f;
    f.depth = screen.bitsPerPixel;
    // Needs the depth already stored: at the default of 32, a 16-bit screen would get scales of 0.
    set_screen_pixel_masks(f, screen.redMask, screen.greenMask, screen.blueMask);
    for (size_t i = 0; i < screen.palette.size() && i < f.palette.size(); ++i)
        f.palette[i] = screen.palette[i];
    return f;
}

} // namespace kv

// ScreenPixelFormat: the pixel format of the captured screen in the form the
// screen encoders read: depth, masks, their shifts, the 16-bit scales and, for
// an 8-bit screen, its palette. The capture code sets it when a recording
// starts, from the grabber's ScreenFormat (platform/screen_format.h). A plain
// value; whoever shares one between threads guards it.
#pragma once

#include "platform/screen_format.h"

#include <array>
#include <cstdint>

namespace kv {

struct ScreenPixelFormat {
    int depth = 32; // bits per pixel: 8, 16, 24 or 32
    uint32_t red_mask = 0xFF0000;
    uint32_t green_mask = 0xFF00;
    uint32_t blue_mask = 0xFF;
    int red_shift = 16;
    int green_shift = 8;
    int blue_shift = 0;
    // 16-bit screens only: 3 for a 5-bit channel, 2 for a 6-bit one; else 0.
    int red_scale = 0;
    int green_scale = 0;
    int blue_scale = 0;
    // 8-bit screens: 256 entries of red, green, blue, flags.
    std::array<uint8_t, 1024> palette {};
};

// Stores the masks, sets each shift to the mask's lowest set bit and each
// scale to 0; then, only when the depth is 16, a channel's scale to 3 when its
// mask shifted down is 31 and to 2 when it is 63. Set the depth first.
void set_screen_pixel_masks(
    ScreenPixelFormat& format, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);

// The encoders' form of what a grabber reports.
ScreenPixelFormat screen_pixel_format_from(const ScreenFormat& screen);

} // namespace kv

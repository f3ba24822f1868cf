// The pixel format of the screen as the grabbers report it: size, bits per
// pixel, colour masks and, for an 8-bit screen, the system palette. The image
// library's screen packers read the same values.
#pragma once

#include "platform/geom.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace kv {

struct ScreenFormat {
    Size size; // the whole screen, in pixels
    int bitsPerPixel = 32; // 8, 16, 24 or 32
    uint32_t redMask = 0xFF0000;
    uint32_t greenMask = 0xFF00;
    uint32_t blueMask = 0xFF;
    // 8-bit screens only: 256 entries of red, green, blue, flags (1024 bytes).
    std::vector<uint8_t> palette;

    static constexpr int shiftOf(uint32_t mask) { return mask ? std::countr_zero(mask) : 0; }
    static constexpr int bitsOf(uint32_t mask) { return std::popcount(mask); }

    int redShift() const { return shiftOf(redMask); }
    int greenShift() const { return shiftOf(greenMask); }
    int blueShift() const { return shiftOf(blueMask); }
    int bytesPerPixel() const { return (bitsPerPixel + 7) / 8; }

    // The bits of a pixel that carry colour; the rest (the padding byte of
    // 32-bit pixels, the top bit of 5-5-5 pixels) is undefined and must not
    // count as a change. 8-bit palette indices use every bit.
    uint32_t colourBits() const
    {
        if (bitsPerPixel == 8)
            return 0xFF;
        uint32_t m = redMask | greenMask | blueMask;
        return m ? m : (bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << bitsPerPixel) - 1);
    }

    // The pixel that a grabber's buffers are filled with before the first
    // grab, so that the first grab differs everywhere except on this exact
    // colour. Each component of the 0x00BBGGRR value goes into the low bits
    // of its field, so small values stay distinct and non-black even in
    // 5-6-5 pixels (a plain colour conversion would turn both start colours
    // into black there). 8-bit screens take the red component as the index.
    uint32_t fillPixel(Colour c) const
    {
        if (bitsPerPixel == 8)
            return c.red();
        auto place
            = [](uint32_t value, uint32_t mask) { return mask ? (value << shiftOf(mask)) & mask : 0u; };
        return place(c.red(), redMask) | place(c.green(), greenMask) | place(c.blue(), blueMask);
    }

    friend bool operator==(const ScreenFormat&, const ScreenFormat&) = default;
};

} // namespace kv

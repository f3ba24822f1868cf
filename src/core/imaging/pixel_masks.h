// Channel arithmetic of pixel masks, shared by every conversion of the image
// library. A channel's shift is the position of its mask's lowest set bit (32
// for a mask of 0); a 16-bit pixel's channel is widened to 8 bits by its
// scale (3 for a 5-bit channel, 2 otherwise).
#pragma once

#include <cstdint>

namespace kv {

// Position (0 to 31) of the lowest set bit, 32 for 0.
int lowest_set_bit(uint32_t value);

// 3 when mask >> shift is 31 (a 5-bit channel), otherwise 2.
int channel_scale(uint32_t mask, int shift);

// One channel of a 16-, 24- or 32-bit pixel format.
struct ChannelMask {
    uint32_t mask = 0;
    int shift = 32;
    int bits = 0; // number of set bits above the shift (up to 8 used)
    int scale = 0; // left shift that widens a 16-bit channel to 8 bits

    ChannelMask() = default;
    ChannelMask(uint32_t m, int depth);

    // The channel of a pixel value as 8 bits: masked, shifted down and, for
    // 16-bit pixels, widened by the scale.
    uint8_t read(uint32_t pixel) const
    {
        if (shift >= 32)
            return 0;
        return uint8_t(((pixel & mask) >> shift) << scale);
    }
    // An 8-bit channel value placed into the mask: narrowed to the mask's
    // width when it has fewer than 8 bits, then shifted up.
    uint32_t place(uint8_t v) const
    {
        if (shift >= 32)
            return 0;
        uint32_t x = bits < 8 ? uint32_t(v) >> (8 - bits) : uint32_t(v);
        return (x << shift) & mask;
    }
};

// The three channels of a true-colour pixel format.
struct PixelMasks {
    ChannelMask red, green, blue;

    PixelMasks() = default;
    PixelMasks(uint32_t r, uint32_t g, uint32_t b, int depth)
        : red(r, depth)
        , green(g, depth)
        , blue(b, depth)
    {
    }
    uint32_t pack(uint8_t r, uint8_t g, uint8_t b) const
    {
        return red.place(r) | green.place(g) | blue.place(b);
    }
};

// A pixel value of 1 to 4 bytes, little-endian.
inline uint32_t load_pixel(const uint8_t* p, int bytes)
{
    switch (bytes) {
    case 1:
        return p[0];
    case 2:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    case 3:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    default:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
}

inline void store_pixel(uint8_t* p, int bytes, uint32_t v)
{
    p[0] = uint8_t(v);
    if (bytes > 1)
        p[1] = uint8_t(v >> 8);
    if (bytes > 2)
        p[2] = uint8_t(v >> 16);
    if (bytes > 3)
        p[3] = uint8_t(v >> 24);
}

} // namespace kv

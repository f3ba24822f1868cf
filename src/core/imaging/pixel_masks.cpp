/*
 * Derives a channel's shift, bit count and scale from its mask: 0x07E0 at depth 16 gives 5, 6 and
 * 2.
 */
#include "core/imaging/pixel_masks.h"

#include <bit>

namespace kv {

int lowest_set_bit(uint32_t value)
{
    return value == 0 ? 32 : std::countr_zero(value);
}

int channel_scale(uint32_t mask, int shift)
{
    // Shifting a 32-bit value by 32 would be undefined.
    if (shift >= 32)
        return 2;
    return (mask >> shift) == 31 ? 3 : 2;
}

ChannelMask::ChannelMask(uint32_t m, int depth)
    : mask(m)
    , shift(lowest_set_bit(m))
    , bits(shift >= 32 ? 0 : std::popcount(m >> shift))
    , scale(depth == 16 ? channel_scale(m, shift) : 0)
{
}

} // namespace kv

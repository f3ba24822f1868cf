/*
 * Weights each 8-bit channel on its own, so nothing carries between channels: p = 25 on 200 and
 * 100 gives 12500 / 100 = 125.
 */
#include "core/imaging/blend_color.h"

#include <algorithm>

namespace kv {

uint32_t BlendColor(uint32_t a, uint32_t b, int p)
{
    p = std::clamp(p, 0, 100);
    uint32_t out = 0;
    for (int shift : { 0, 8, 16 }) {
        const uint32_t ca = (a >> shift) & 0xFF;
        const uint32_t cb = (b >> shift) & 0xFF;
        out |= ((uint32_t(p) * ca + uint32_t(100 - p) * cb) / 100) << shift;
    }
    return out;
}

} // namespace kv

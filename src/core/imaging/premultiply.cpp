/*
 * Scales the colour bytes of a 32-bit surface in place, rounding down: 200 at alpha 128 becomes
 * 100.
 */
#include "core/imaging/premultiply.h"

namespace kv {

void premultiply_alpha(Surface& s)
{
    for (int y = 0; y < s.height(); ++y) {
        uint8_t* p = s.row(y);
        for (int x = 0; x < s.width(); ++x, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(p[c] * p[3] / 255);
    }
}

} // namespace kv

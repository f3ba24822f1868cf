/*
 * Tests both sides before multiplying them, so the 64-bit product cannot wrap.
 */
#include "core/imaging/picture_limits.h"

namespace kv {

bool picture_too_large(uint64_t width, uint64_t height)
{
    return width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels;
}

} // namespace kv

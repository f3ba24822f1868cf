// Lossless packing of captured pixels into PackedImage records.
//
// The capture path packs each changed block straight from the buffer the
// grabber filled; the screen's pixel format is passed in, never kept, so
// packers may run on any threads at the same time. Both return an empty
// record on failure (a depth the buffer does not have, a size that does not
// fit a surface, a packing error logged by lossless_encode).
#pragma once

#include "core/imaging/packed_image.h"
#include "core/imaging/screen_pixel_format.h"
#include "platform/pixel_buffer.h"

#include <cstdint>

namespace kv {

// A captured block of 16, 24 or 32 bits (the capture engine's blocks are
// 24-bit) as a record with the format's masks, rows top-down, stride rounded
// up to 4 bytes, no palette. The buffer may be in either row order.
PackedImage lossless_encode_pixels(
    const PixelBuffer& pixels, const ScreenPixelFormat& format, uint8_t method);

// The screen buffer as a record in the screen's depth with the buffer's own
// stride: 16, 24 and 32 bits with the format's masks; 8 bits with masks 0 and
// 256 palette entries (red, green, blue) from the given palette of 256
// entries of red, green, blue, flags, or from the format's when it is null.
// The buffer's bits per pixel must be the format's depth.
PackedImage lossless_encode_surface(
    const PixelBuffer& screen, const ScreenPixelFormat& format, const uint8_t* palette, uint8_t method);

} // namespace kv

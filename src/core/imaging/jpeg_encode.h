// JPEG encoding of surfaces, 24-bit pixel buffers and the screen buffer into
// JPEG data in memory: baseline tables at the given quality (0 to 100),
// floating-point DCT, libjpeg's defaults otherwise (4:2:0 chroma).
//
// Each call converts with its own copy of the pixel format, so encoders may
// run on any threads at the same time. Each returns the complete JPEG stream,
// or an empty block on failure (an empty picture, an unsupported depth, a
// codec error).
#pragma once

#include "core/imaging/screen_pixel_format.h"
#include "core/imaging/surface.h"
#include "platform/pixel_buffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// A surface of 8 (through its palette), 16, 24 or 32 bits (through its masks).
std::vector<uint8_t> jpeg_encode(const Surface& surface, int quality);

// A 24-bit buffer of blue, green, red bytes, in either row order.
std::vector<uint8_t> jpeg_encode_dib(const PixelBuffer& pixels, int quality);

// The screen buffer in the screen's pixel format; an 8-bit screen reads the
// given palette (256 entries of red, green, blue, flags) or, when it is null,
// the format's. The buffer's bits per pixel must be the format's depth.
std::vector<uint8_t> jpeg_encode_surface(
    const PixelBuffer& screen, const ScreenPixelFormat& format, int quality, const uint8_t* palette);

// The encoding library and its version: what decides the bytes besides the
// input and the settings.
std::string JpegEncoderName();

} // namespace kv

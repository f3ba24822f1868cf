// JPEG decoding: JPEG data in memory into a 24-bit Surface or bitmap, and
// .jpg files into packed images.
//
// Colour (YCbCr or RGB) and greyscale JPEGs are decoded with the
// floating-point inverse DCT and plain (not smoothed) chroma upsampling; a
// greyscale sample goes into all three bytes. Data that ends early decodes as
// if it ended there (the missing part is grey or repeats the last scan's
// state, as libjpeg fills it in). CMYK, YCCK and other colour spaces, which
// cannot be turned into red, green and blue here, are refused. Every function
// returns null or empty on failure, releases what it allocated, and may run on
// any thread at the same time as the others.
#pragma once

#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"
#include "platform/dib.h"
#include "platform/geom.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace kv {

// A new 24-bit surface, top row first, bytes blue, green, red (masks red
// 0xFF0000, green 0xFF00, blue 0xFF), stride 3 × width rounded up to 4, no
// palette.
SurfacePtr jpeg_decode(std::span<const uint8_t> data);

// The width and height the data's header announces, read without decoding a
// pixel; null when there is no header to read.
std::optional<Size> jpeg_picture_size(std::span<const uint8_t> data);

// A new upright 24-bit bitmap of the picture (create_dib24).
std::unique_ptr<Dib> jpeg_decode_to_bitmap(std::span<const uint8_t> data);

// The file's picture as jpeg_decode gives it, packed with zlib at level 9.
// Empty when the file does not open, is empty or does not decode.
PackedImage jpeg_load_file(const std::filesystem::path& path);

} // namespace kv

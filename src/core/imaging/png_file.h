// .png files into packed images.
//
// Samples of 16 bits are cut to 8, samples of 1, 2 or 4 bits widened to a
// byte. The result, top row first, stride rounded up to 4 bytes, masks red
// 0xFF, green 0xFF00, blue 0xFF0000 (bytes red, green, blue, alpha), is:
// - palette pictures: 8-bit indices with the file's palette entries;
// - greyscale: 8-bit with a palette of 256 grey levels (level i = i, i, i);
// - greyscale with alpha and RGB with alpha: 32 bits, premultiplied
//   (colour × alpha / 255);
// - RGB: 24 bits.
// Transparency chunks (tRNS) are not applied. Interlaced files load like
// plain ones. A damaged or cut-short file gives null, never a partial picture.
#pragma once

#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace kv {

SurfacePtr png_decode(std::span<const uint8_t> file);

// The file's picture packed with zlib at level 9; empty when the file does not
// open or does not decode.
PackedImage png_load_file(const std::filesystem::path& path);

} // namespace kv

// .tga files: uncompressed (image type 2) and run-length (type 10) true-colour
// pictures of 24 or 32 bits without a colour map. Anything else is refused.
//
// The result has depth 24 or 32, stride exactly 3 × or 4 × width (not padded),
// no palette, bytes red, green, blue (then alpha), masks red 0xFF, green
// 0xFF00, blue 0xFF0000, top row first; a picture stored bottom-up (the usual
// order) and one marked top-down both come out upright. 32-bit pictures are
// premultiplied (colour × alpha / 255). In an uncompressed 32-bit picture an
// alpha of 4 or less counts as 0 and a white pixel of alpha 0 becomes black.
//
// Every size in the header is checked against the data before anything is
// allocated; a file cut short gives null, never a partial picture.
#pragma once

#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace kv {

SurfacePtr tga_decode(std::span<const uint8_t> file);

// The file's picture packed with zlib at level 9; empty when the file does not
// open, is empty or does not decode.
PackedImage tga_load_file(const std::filesystem::path& path);

} // namespace kv

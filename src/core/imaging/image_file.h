// The common path of the picture file loaders: read the whole file, decode
// it, and pack the picture with zlib at level 9 (or hand it over unpacked).
#pragma once

#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace kv {

using ImageDecoder = SurfacePtr (*)(std::span<const uint8_t> file);

// Null when the file does not open, is empty or does not decode.
SurfacePtr image_decode_file(const std::filesystem::path& path, ImageDecoder decode);

// Empty when the file does not open, is empty, does not decode or does not
// pack.
PackedImage image_load_file(const std::filesystem::path& path, ImageDecoder decode);

} // namespace kv

// .bmp files (and bare packed DIBs) into packed images: any DIB that
// dib_load_file reads (1, 4, 8, 16, 24 or 32 bits, Windows or OS/2 headers,
// run-length or not) becomes a 24-bit picture, bytes blue, green, red (masks
// red 0xFF0000, green 0xFF00, blue 0xFF), top row first, packed with zlib at
// level 9.
#pragma once

#include "core/imaging/packed_image.h"

#include <filesystem>

namespace kv {

// Empty when the file does not open or is not a bitmap we can draw.
PackedImage bmp_load_file(const std::filesystem::path& path);

} // namespace kv

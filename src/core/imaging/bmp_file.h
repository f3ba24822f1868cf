// .bmp files: a 14-byte file header followed by a packed DIB. Reading accepts
// a bare packed DIB too (no "BM" header), 40-byte Windows headers and 12-byte
// OS/2 headers (converted to the 40-byte form, 3-byte colours widened to 4).
// Every size is checked against the bytes present; a bad file gives null.
#pragma once

#include "core/imaging/packed_dib.h"

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace kv {

// Reads a .bmp file or bare packed DIB from memory.
std::optional<PackedDib> dib_read(std::span<const uint8_t> file);
// Reads the file; null when it does not open or is not a bitmap.
std::optional<PackedDib> dib_load_file(const std::filesystem::path& path);

// The .bmp bytes of a DIB: "BM", size = block + 14, two zero words, bits
// offset = 14 + 40 + colour table size, then the block.
std::vector<uint8_t> dib_write(const PackedDib& dib);
// Writes the file through a temporary file beside it, so a failed save leaves
// the previous file intact. False when it cannot be written.
bool dib_save_file(const std::filesystem::path& path, const PackedDib& dib);

} // namespace kv

// Whole-file reading and safe writing for the image library's files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace kv {

// The file's bytes; null when it does not open or cannot be read.
std::optional<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside the target and renames it over
// the target only when every byte was written: a failed save leaves the
// previous file intact. False on failure.
bool write_file_atomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

} // namespace kv

// Whole-file reading and replacing for the export steps.
//
// WriteFileAtomically writes into a fresh temporary file in the target's own
// folder and renames it over the target only when every byte was written and
// flushed, so a failed write leaves the previous file as it was and no
// temporary file behind. A replaced file keeps its permission bits.
#pragma once

#include "export/file_result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace kv {

// Reads the whole file into bytes; on failure the result says why.
FileResult ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

// Writes the pieces one after the other as the new content of path.
FileResult WriteFileAtomically(
    const std::filesystem::path& path, std::initializer_list<std::span<const uint8_t>> pieces);

} // namespace kv

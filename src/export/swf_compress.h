// The zlib-compressed form of an SWF movie.
//
// An uncompressed movie starts with "FWS", a version byte and its 32-bit
// little-endian file length. The compressed form starts with "CWS", the same
// version and the same length (that of the uncompressed file, header
// included), followed by everything after the 8-byte header as one zlib stream
// (level 9). Only version 6 and later movies have the compressed form.
//
// Every function reports its failure with a message; files are replaced
// atomically, so a failure leaves the files it would have written as they were.
// Thread-safe: the functions share no state.
#pragma once

#include "platform/file_result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace kv {

// The compressed form of an uncompressed movie held in memory.
FileResult CompressSwfBytes(std::span<const uint8_t> fws, std::vector<uint8_t>& cws);

// The largest uncompressed movie DecompressSwfBytes gives. A few hundred
// kilobytes of zlib stream can expand to gigabytes; the movies the program
// writes stay far below this.
inline constexpr uint32_t kMaxSwfMovieBytes = uint32_t(256) << 20;

// The uncompressed form of a compressed movie; checks the stream against the
// length in its header and refuses, before inflating anything, a movie whose
// header says it is larger than kMaxSwfMovieBytes. The input is outside data:
// any bytes are safe.
FileResult DecompressSwfBytes(std::span<const uint8_t> cws, std::vector<uint8_t>& fws);

// Writes the compressed form of the source movie as the target file.
FileResult CompressSwfFile(const std::filesystem::path& target, const std::filesystem::path& source);

// Replaces the movie at path by its compressed form.
FileResult CompressSwfInPlace(const std::filesystem::path& path);

// Writes the uncompressed form of the compressed source movie as the target.
FileResult DecompressSwfFile(const std::filesystem::path& source, const std::filesystem::path& target);

} // namespace kv

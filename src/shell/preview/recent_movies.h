// The SWF preview's movie records and its recent list, kept in "sicfg.dat"
// in the data folder: a 32-bit count (at most kMaxRecentMovies are written),
// then per record the path (archive string), width, height, file size,
// quality and length (32-bit ints). Plain functions, GUI thread.
#pragma once

#include "platform/file_result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {

inline constexpr const char* kRecentMoviesFile = "sicfg.dat";
inline constexpr size_t kMaxRecentMovies = 10;

// One shown movie.
struct SwfMovieRecord {
    std::string path; // UTF-8
    int32_t width = 0; // pixels
    int32_t height = 0;
    int32_t fileSize = 0; // bytes, taken from the file when shown
    int32_t quality = 1; // 1 high, anything else low
    int32_t length = 0; // ms

    bool operator==(const SwfMovieRecord&) const = default;
};

// The list of the file; empty when it is missing or unreadable. A damaged
// file gives the records read before the damage.
std::vector<SwfMovieRecord> ReadRecentMovies(const std::filesystem::path& file);

// Writes the first kMaxRecentMovies records, replacing the file atomically.
FileResult WriteRecentMovies(const std::filesystem::path& file, const std::vector<SwfMovieRecord>& list);

// Puts the shown movie into the list: a record with exactly its path
// (case-sensitive) is updated in place, otherwise the movie goes to the
// front. Returns the movie's index in the list.
size_t AddRecentMovie(std::vector<SwfMovieRecord>& list, const SwfMovieRecord& shown);

} // namespace kv

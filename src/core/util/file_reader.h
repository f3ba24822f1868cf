// Reading a data file whole, and measuring lines of text held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace kv {

// A file read whole. The caller reads data() and size() and never changes them.
struct PkFile {
    std::vector<uint8_t> bytes;

    const uint8_t* data() const { return bytes.data(); }
    uint32_t size() const { return uint32_t(bytes.size()); }
};

// Reads the file at path completely. Null when it cannot be opened or read,
// when it is not a regular file, when it is 4 GiB or larger, or when memory
// runs out. The match mode has no effect on reading from disk.
std::unique_ptr<PkFile> pk_fopen(const std::filesystem::path& path, int matchMode = 0);

// Releases a file read by pk_fopen; null is allowed.
void pk_fclose(std::unique_ptr<PkFile> handle);

// The number of bytes the first line of text occupies, its line break
// included. A line ends at a carriage return, which takes a directly following
// line feed with it; a line feed alone does not end a line. A text without a
// carriage return yields length + 1, one more byte than there is: callers
// clamp the line to the end of their buffer.
size_t text_line_length(const char* text, size_t length);

} // namespace kv

// A regular file opened for reading at any offset, and only a regular file:
// a FIFO, a device or a folder (also behind a link) is refused at once,
// never waited on (OpenRegularFile). Owns its descriptor. One thread at a
// time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace kv {

class RegularFile {
public:
    // Opens path; check isOpen(), and error() for why not (EINVAL: not a
    // regular file).
    explicit RegularFile(const std::filesystem::path& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int error() const { return m_error; }
    // The size when opened, in bytes.
    uint64_t size() const { return m_size; }

    // Reads up to out.size() bytes from offset on; fewer only at the end of
    // the file. The count read, or -1 with error() set.
    int64_t readAt(uint64_t offset, std::span<uint8_t> out);

private:
    int m_fd = -1;
    int m_error = 0;
    uint64_t m_size = 0;
};

} // namespace kv

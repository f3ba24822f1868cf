/*
 * Opens a file once, records its size and serves positioned reads, keeping the errno of a failed
 * step in m_error.
 */
#include "platform/regular_file.h"

#include "platform/atomic_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

RegularFile::RegularFile(const std::filesystem::path& path)
    : m_fd(OpenRegularFile(path))
{
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    struct stat st { };
    if (::fstat(m_fd, &st) != 0) {
        // Saved before close, which may overwrite errno.
        m_error = errno;
        ::close(m_fd);
        // Makes isOpen() false and keeps the destructor from closing the descriptor again.
        m_fd = -1;
        return;
    }
    m_size = uint64_t(st.st_size);
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int64_t RegularFile::readAt(uint64_t offset, std::span<uint8_t> out)
{
    if (m_fd < 0) {
        m_error = EBADF;
        return -1;
    }
    size_t done = 0;
    while (done < out.size()) {
        // pread may return less than asked: after 300 of 1000 bytes, the next call asks for 700 at
        // offset + 300.
        const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = errno;
            return -1;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return int64_t(done);
}

} // namespace kv

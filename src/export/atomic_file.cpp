/*
 * Reads whole files into memory and replaces files by way of a temporary neighbour. A write goes
 * through create, write, set mode, flush, close and rename, in that order, and the TempFile guard
 * undoes the work on each early return. Failures come back as a FileResult whose text joins the
 * step, the path and the system's message.
 */
#include "export/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The error number comes in by value, so the string work here cannot change it through errno.
std::string describe(const char* what, const std::filesystem::path& path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Closes the descriptor and removes the temporary file unless released.
class TempFile {
public:
    TempFile(int fd, std::string path)
        : m_fd(fd)
        , m_path(std::move(path))
    {
    }
    // The two halves are independent: after close() only the unlink is left to do, and after
    // release() the file stays.
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    // A copy would close the descriptor and unlink the file a second time.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    int close()
    {
        int rc = ::close(m_fd);
        // Forgotten even when close fails: Linux has freed the number by then, and closing it
        // again could hit a file another thread has just opened.
        m_fd = -1;
        return rc;
    }
    void release() { m_path.clear(); }

private:
    int m_fd;
    std::string m_path;
};

// The process's file-creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t currentUmask()
{
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            // %o reads the value as octal, and the blank in the format also matches a tab after
            // the colon.
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return mode_t(mask);
            }
        }
        std::fclose(f);
    }
    // The usual mask when /proc gives no answer: a new file then gets 0666 & ~022 = 0644.
    return 022;
}

} // namespace

FileResult ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    // Cleared before the open, so no failure leaves the caller with old content.
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::failure(describe("Cannot open", path, errno));
    struct stat st { };
    // Directories, pipes and devices are turned away, since st_size gives the content's length
    // only for a regular file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int e = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        return FileResult::failure(describe("Cannot read", path, e));
    }
    bytes.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A count of 0 means the file ended before the size taken above, for example because it
        // was cut meanwhile; that is reported as EIO instead of returning a short buffer.
        if (n <= 0) {
            int e = n < 0 ? errno : EIO;
            ::close(fd);
            bytes.clear();
            return FileResult::failure(describe("Cannot read", path, e));
        }
        done += size_t(n);
    }
    ::close(fd);
    return FileResult::success();
}

FileResult WriteFileAtomically(
    const std::filesystem::path& path, std::initializer_list<std::span<const uint8_t>> pieces)
{
    std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent path and means the current folder.
    if (folder.empty())
        folder = ".";
    std::string hidden = path.filename().string();
    hidden.insert(hidden.begin(), '.');
    // "out.avi" becomes ".out.avi.XXXXXX". It has to be in the target's folder because rename()
    // does not work across file systems.
    hidden += ".XXXXXX";
    std::string pattern = (folder / hidden).string();
    // mkstemp replaces the X's inside pattern, so from here on pattern holds the real name.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return FileResult::failure(describe("Cannot create a file in", folder, errno));
    TempFile temp(fd, pattern);

    for (std::span<const uint8_t> piece : pieces) {
        size_t done = 0;
        while (done < piece.size()) {
            ssize_t n = ::write(temp.fd(), piece.data() + done, piece.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return FileResult::failure(describe("Cannot write", path, n < 0 ? errno : EIO));
            // write() may take less than it was offered; the loop goes on from what was taken.
            done += size_t(n);
        }
    }

    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat st { };
    // mkstemp creates the file for its owner only (0600), so the mode has to be set in both cases.
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode = 0666 & ~currentUmask();
    }
    ::fchmod(temp.fd(), mode);

    // Flushed before the rename, so that after a crash the target's name does not stand for data
    // that never reached the disk.
    if (::fsync(temp.fd()) != 0)
        return FileResult::failure(describe("Cannot write", path, errno));
    // Closing can still report a write error, so it is checked while the old file is in place.
    if (temp.close() != 0)
        return FileResult::failure(describe("Cannot write", path, errno));
    if (::rename(temp.path().c_str(), path.c_str()) != 0)
        return FileResult::failure(describe("Cannot replace", path, errno));
    // The temporary name is gone after the rename, so the destructor has nothing left to remove.
    temp.release();
    return FileResult::success();
}

} // namespace kv

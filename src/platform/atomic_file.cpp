#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

std::string describe(const char* what, const std::filesystem::path& path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// The process's file-creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t currentUmask()
{
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return mode_t(mask);
            }
        }
        std::fclose(f);
    }
    return 022;
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target)
    : m_target(std::move(target))
{
    std::filesystem::path folder = m_target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string hidden = "." + m_target.filename().string() + ".XXXXXX";
    m_tempPath = (folder / hidden).string();
    int fd = ::mkstemp(m_tempPath.data());
    if (fd < 0) {
        m_tempPath.clear();
        fail("Cannot create a file in", folder, errno);
        return;
    }
    m_stream = ::fdopen(fd, "wb");
    if (!m_stream) {
        int e = errno;
        ::close(fd);
        fail("Cannot write", m_target, e);
        discard();
    }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::fail(const char* what, const std::filesystem::path& path, int error)
{
    if (m_result.ok)
        m_result = FileResult::failure(describe(what, path, error));
}

void AtomicFile::discard() noexcept
{
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

bool AtomicFile::write(std::span<const uint8_t> bytes)
{
    if (failed() || !m_stream)
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_stream) != bytes.size()) {
        fail("Cannot write", m_target, errno ? errno : EIO);
        return false;
    }
    return true;
}

FileResult AtomicFile::commit()
{
    if (!m_stream && m_result.ok)
        m_result = FileResult::failure("The file " + m_target.string() + " was already saved");
    if (failed()) {
        discard();
        return m_result;
    }
    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat st { };
    mode_t mode = ::stat(m_target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    int fd = ::fileno(m_stream);
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream))
        fail("Cannot write", m_target, errno ? errno : EIO);
    else if (::fchmod(fd, mode) != 0 && errno != EPERM)
        fail("Cannot write", m_target, errno);
    else if (::fsync(fd) != 0 && errno != EINVAL)
        fail("Cannot write", m_target, errno);
    int rc = std::fclose(m_stream);
    m_stream = nullptr;
    if (rc != 0)
        fail("Cannot write", m_target, errno);
    if (!failed() && ::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        fail("Cannot replace", m_target, errno);
    if (!failed())
        m_tempPath.clear();
    discard();
    return m_result;
}

FileResult ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::failure(describe("Cannot open", path, errno));
    struct stat st { };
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
    AtomicFile file(path);
    for (std::span<const uint8_t> piece : pieces)
        file.write(piece);
    return file.commit();
}

} // namespace kv

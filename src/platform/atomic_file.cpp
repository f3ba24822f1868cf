#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kv {

namespace {
std::atomic<unsigned> g_temporaryCounter { 0 };
}

AtomicFile::AtomicFile(std::filesystem::path target)
    : m_target(std::move(target))
{
    const std::filesystem::path folder = m_target.parent_path();
    const std::string stem = "." + m_target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = folder / (stem + std::to_string(g_temporaryCounter++));
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return;
        }
        m_file = ::fdopen(fd, "wb");
        if (!m_file) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return;
        }
        m_temporary = std::move(candidate);
        return;
    }
}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::commit()
{
    if (!m_file)
        return false;
    bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
    ok = ok && ::fsync(::fileno(m_file)) == 0;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    ok = ok && ::rename(m_temporary.c_str(), m_target.c_str()) == 0;
    if (!ok)
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
    return ok;
}

void AtomicFile::discard()
{
    if (!m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

} // namespace kv

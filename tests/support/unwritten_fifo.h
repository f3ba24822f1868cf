// A FIFO that nobody writes to, put where a reader expects a regular file,
// and a check that the reader returns without waiting for a writer.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest {

class UnwrittenFifo {
public:
    explicit UnwrittenFifo(std::filesystem::path path)
        : m_path(std::move(path))
    {
        std::filesystem::create_directories(m_path.parent_path());
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
    }
    ~UnwrittenFifo()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

    bool made() const { return m_made; }
    const std::filesystem::path& path() const { return m_path; }

    // Runs read on another thread. True when it returned by itself; when it
    // still waits after a limit that only guards against a hang, a writer
    // opens and closes the FIFO so that it returns, and the answer is false.
    template <typename Read> bool returnsWithoutAWriter(Read read)
    {
        auto done = std::async(std::launch::async, std::move(read));
        if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
            return true;
        while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
        return false;
    }

private:
    std::filesystem::path m_path;
    bool m_made = false;
};

} // namespace kvtest

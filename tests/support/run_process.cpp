/*
 * Spawns a program with its output going into two pipes and gathers both streams in one poll loop.
 * Draining them together matters: a program blocked on a full stderr pipe would never finish while
 * the parent read stdout alone. The same loop watches the time limit, sending SIGTERM first and
 * SIGKILL later, and reaps the program once both streams have ended. The PATH search is separate
 * and starts nothing.
 */
#include "support/run_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvtest {

namespace {

class Pipe {
public:
    // Close-on-exec keeps the program from inheriting these descriptors; the copies that dup2 puts
    // on 1 and 2 do not carry the flag and stay open.
    Pipe() { m_ok = ::pipe2(m_fd, O_CLOEXEC) == 0; }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return m_ok; }
    int readEnd() const { return m_fd[0]; }
    int writeEnd() const { return m_fd[1]; }
    void closeRead() { closeFd(m_fd[0]); }
    void closeWrite() { closeFd(m_fd[1]); }

private:
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        // With -1 stored, the destructor can close again after an early closeWrite without hitting
        // a descriptor number reused since.
        fd = -1;
    }
    int m_fd[2] = { -1, -1 };
    bool m_ok = false;
};

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    ProcessResult result;
    if (argv.empty())
        return result;
    Pipe out, err;
    if (!out.ok() || !err.ok())
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.writeEnd(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.writeEnd(), 2);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must go before reading: while one is open, read never reports the
    // end of the stream.
    out.closeWrite();
    err.closeWrite();
    if (rc != 0)
        return result;
    result.started = true;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    auto killAt = Clock::time_point::max();
    pollfd fds[2] = { { out.readEnd(), POLLIN, 0 }, { err.readEnd(), POLLIN, 0 } };
    std::string* sinks[2] = { &result.out, &result.err };
    int open = 2;
    int status = 0;
    bool exited = false;
    while (!exited) {
        auto now = Clock::now();
        if (now >= deadline && !result.timedOut) {
            result.timedOut = true;
            ::kill(pid, SIGTERM);
            killAt = now + std::chrono::seconds(3);
        }
        // SIGKILL cannot be ignored, so the blocking wait ends. Output still in the pipes is
        // dropped.
        if (now >= killAt) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
            break;
        }
        if (open == 0) {
            // Output is closed; wait for the exit a little at a time.
            pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid || (done < 0 && errno != EINTR))
                exited = true;
            else
                ::usleep(10000);
            continue;
        }
        auto next = result.timedOut ? killAt : deadline;
        // The cast rounds down, so 0.4 ms left would become 0 and spin; the extra millisecond
        // carries the poll past the moment waited for.
        int waitMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1;
        int n = ::poll(fds, 2, std::min(waitMs, 1000));
        if (n < 0 && errno != EINTR)
            open = 0;
        for (int i = 0; i < 2 && n > 0; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[65536];
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, size_t(got));
            } else if (got == 0 || errno != EINTR) {
                // poll passes over negative descriptors; the Pipe still holds the real one and
                // closes it.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // A program ended by a signal keeps the -1 set at the start.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

bool onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= takes in an empty last entry: for "/a:" the final round has start 3, equal to the
    // size, and tries the bare name in the current folder.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos)
            end = all.size();
        std::filesystem::path candidate = std::filesystem::path(all.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace kvtest

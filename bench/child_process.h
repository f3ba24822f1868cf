// A program run in the background by a benchmark (ffmpeg, a painter): started
// with an argument vector (never through a shell), optionally with a pipe to
// its standard input, and waited for with its CPU time (user + system).
// Standard output and error go to /dev/null unless asked for.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kvbench {

inline double cpuSeconds(const rusage& r)
{
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec)
        + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

class ChildProcess {
public:
    // args[0] is looked up on PATH unless it holds a slash. None when the
    // program cannot be started.
    static std::unique_ptr<ChildProcess> start(
        const std::vector<std::string>& args, bool pipeStdin = false, bool keepStderr = false)
    {
        int fds[2] = { -1, -1 };
        if (pipeStdin) {
            if (pipe2(fds, O_CLOEXEC) != 0)
                return nullptr;
            // A child that ends early must not end us with SIGPIPE; writes fail instead.
            std::signal(SIGPIPE, SIG_IGN);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (pipeStdin)
            posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        else
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (!keepStderr)
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = args[0].find('/') == std::string::npos
            ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
            : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (pipeStdin)
            close(fds[0]);
        if (spawned != 0) {
            if (pipeStdin)
                close(fds[1]);
            return nullptr;
        }
        return std::unique_ptr<ChildProcess>(new ChildProcess(pid, fds[1]));
    }

    ~ChildProcess() { terminate(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The write end of the pipe to its standard input (-1 without one).
    int stdinFd() const { return m_stdin; }
    void closeStdin()
    {
        if (m_stdin >= 0)
            close(m_stdin);
        m_stdin = -1;
    }

    // Waits for the program to end; true when it exited with code 0.
    bool wait()
    {
        closeStdin();
        if (m_pid > 0) {
            wait4(m_pid, &m_status, 0, &m_usage);
            m_pid = -1;
        }
        return WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
    }

    // Asks the program to end (SIGTERM) and waits for it.
    void terminate()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
        wait();
    }

    // User and system CPU seconds of the ended program.
    double cpuSeconds() const { return kvbench::cpuSeconds(m_usage); }

private:
    ChildProcess(pid_t pid, int stdinFd)
        : m_pid(pid)
        , m_stdin(stdinFd)
    {
    }
    pid_t m_pid;
    int m_stdin;
    int m_status = -1;
    rusage m_usage {};
};

// Runs a program to its end (its standard error kept); true when it exited
// with code 0.
inline bool runToEnd(const std::vector<std::string>& args)
{
    const std::unique_ptr<ChildProcess> child = ChildProcess::start(args, false, true);
    return child && child->wait();
}

} // namespace kvbench

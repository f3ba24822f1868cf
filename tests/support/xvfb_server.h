// XvfbServer: a private Xvfb for tests and benchmarks that need a screen of
// their own (another depth or size than the shared display). It picks a free
// display number itself (-displayfd) and reports it once it accepts clients,
// which start() waits for (or for its end), and is stopped by its process id
// when the owner goes away.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kvtest {

class XvfbServer {
public:
    // Starts "Xvfb -screen 0 <screen>" (e.g. "640x480x16") with any further
    // arguments; none when it ended without reporting a display, or reported
    // none within timeoutMs (a guard against a hang only: a large screen on a
    // busy machine takes its time). The server never resets when its last
    // client leaves: a client connecting just then would be refused.
    static constexpr int kStartLimitMs = 300000;
    static std::unique_ptr<XvfbServer> start(const std::string& screen, int timeoutMs = kStartLimitMs,
        const std::vector<std::string>& extraArgs = {})
    {
        int fds[2];
        if (pipe(fds) != 0)
            return nullptr;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args { "Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp",
            "-noreset" };
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            return nullptr;
        }
        std::unique_ptr<XvfbServer> server(new XvfbServer(pid));
        std::string number;
        pollfd p { fds[0], POLLIN, 0 };
        while (poll(&p, 1, timeoutMs) == 1) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return nullptr; // the destructor stops the process
        server->m_display = ":" + number;
        return server;
    }

    ~XvfbServer() { stop(); }

    // Ends the server now (as a crash or a logout would) and waits for it.
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 300; ++i) { // at most 3 s, then for good
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            usleep(10000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& displayName() const { return m_display; }

private:
    explicit XvfbServer(pid_t pid)
        : m_pid(pid)
    {
    }
    pid_t m_pid;
    std::string m_display;
};

} // namespace kvtest

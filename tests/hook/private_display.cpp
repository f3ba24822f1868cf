#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace kvtest {

namespace {

constexpr int kStartTimeoutMs = 20000;

} // namespace

PrivateDisplay::PrivateDisplay()
{
    if (const char* previous = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = previous;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = "pipe failed";
        return;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args { "Xvfb", "-displayfd", fd, "-screen", "0", "800x600x24", "-nolisten",
        "tcp", "-noreset" };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        m_pid = -1;
        close(fds[0]);
        m_error = "Xvfb could not be started";
        return;
    }

    std::string number;
    pollfd p { fds[0], POLLIN, 0 };
    while (number.empty() || number.back() != '\n') {
        if (poll(&p, 1, kStartTimeoutMs) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(fds[0]);
    if (number.size() < 2 || number.back() != '\n') {
        m_error = "Xvfb reported no display";
        return;
    }
    number.pop_back();
    m_name = ":" + number;
    setenv("DISPLAY", m_name.c_str(), 1);
}

void PrivateDisplay::kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

PrivateDisplay::~PrivateDisplay()
{
    kill();
    if (m_hadDisplay)
        setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace kvtest

// LaunchedProgram: a program started in the background for GUI tests and the
// start-up benchmark, with an argument vector (never through a shell), some
// environment variables replaced, and its standard output and error written
// to one log file. It is asked to end (SIGTERM) when its owner goes away.
// Header-only so that benchmark programs can use it without the test library.
#pragma once

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kvtest {

class LaunchedProgram {
public:
    // args[0] is looked up on PATH unless it holds a slash. `env` replaces or
    // adds variables of this process's environment. Output goes to logFile
    // (truncated). None when the program cannot be started.
    static std::unique_ptr<LaunchedProgram> start(const std::vector<std::string>& args,
        const std::map<std::string, std::string>& env, const std::filesystem::path& logFile)
    {
        if (args.empty())
            return nullptr;
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('='));
            if (!env.count(key))
                envStrings.push_back(entry);
        }
        for (const auto& [key, value] : env)
            envStrings.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (std::string& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Its own process group, so that a test's signals do not reach it.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        pid_t pid = -1;
        const int spawned = args[0].find('/') == std::string::npos
            ? posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data())
            : posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (spawned != 0)
            return nullptr;
        return std::unique_ptr<LaunchedProgram>(new LaunchedProgram(pid, logFile));
    }

    ~LaunchedProgram() { stop(); }
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    pid_t pid() const { return m_pid; }

    // True while the program has not ended.
    bool running()
    {
        reap(false);
        return !m_status;
    }

    // Waits up to `timeout` for the program to end by itself. The result is
    // its exit code, or minus the signal that ended it; none on time-out.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!reap(false) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_status;
    }

    // Asks the program to end (SIGTERM), and after five seconds forces it
    // (SIGKILL); whatever it left running in its process group is killed
    // then. Returns what waitForExit returns.
    int stop()
    {
        if (!m_status && m_pid > 0) {
            kill(m_pid, SIGTERM);
            if (!waitForExit(std::chrono::seconds(5))) {
                kill(m_pid, SIGKILL);
                reap(true);
            }
        }
        if (m_pid > 0 && !m_groupEnded) {
            kill(-m_pid, SIGKILL);
            m_groupEnded = true;
        }
        return m_status.value_or(-SIGKILL);
    }

    // Everything it wrote so far.
    std::string output() const
    {
        std::ifstream in(m_log, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    LaunchedProgram(pid_t pid, std::filesystem::path log)
        : m_pid(pid)
        , m_log(std::move(log))
    {
    }

    bool reap(bool block)
    {
        if (m_status)
            return true;
        int status = 0;
        if (waitpid(m_pid, &status, block ? 0 : WNOHANG) != m_pid)
            return false;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return true;
    }

    pid_t m_pid;
    std::filesystem::path m_log;
    std::optional<int> m_status;
    bool m_groupEnded = false;
};

// The environment of a desktop program started on `display` with a home of
// its own: HOME and the XDG data, config, cache and runtime folders inside
// `home` (the runtime folder is made, private to its owner), and Qt drawing
// through the X server. There is no session bus: its address names a socket
// that does not exist, so a program finds that out at once. (Left unset, the
// bus library would fork a launcher; in a sanitizer build that child can
// spin before it execs, and the program waits on it for ever.)
inline std::map<std::string, std::string> privateDesktopEnvironment(
    const std::string& display, const std::filesystem::path& home)
{
    namespace fs = std::filesystem;
    const fs::path runtime = home / "runtime";
    std::error_code ec;
    fs::create_directories(runtime, ec);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace, ec);
    return {
        { "DISPLAY", display },
        { "HOME", home.string() },
        { "XDG_DATA_HOME", (home / ".local/share").string() },
        { "XDG_CONFIG_HOME", (home / ".config").string() },
        { "XDG_CACHE_HOME", (home / ".cache").string() },
        { "XDG_RUNTIME_DIR", runtime.string() },
        { "QT_QPA_PLATFORM", "xcb" },
        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (runtime / "no-session-bus").string() },
    };
}

} // namespace kvtest

// The crash report end to end: a copy of the program faults, writes its
// report into the data folder, ends by the signal, and a fresh process shows
// the report.
#include "shell/crash/crash_handler.h"

#include <gtest/gtest.h>

#include "shell/crash/report_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The program under test, started as users start it.
const fs::path kProgram = fs::path(KV_BINARY_DIR) / "bin" / "kelvo";

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// This process's environment with some variables replaced (an empty value
// removes the variable).
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!changes.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty())
            env.push_back(name + "=" + value);
    return env;
}

// Starts the program with its output going to a file (a pipe would be held
// open by the report process it starts).
pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& output)
{
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// How long a started program may take to do its part. It only guards against
// a hang: on a busy machine a sanitized program's start alone can take a
// minute.
constexpr std::chrono::minutes kHangLimit { 5 };

// The wait status of the child, or nothing when it did not end within the
// time (it is then killed).
std::optional<int> waitFor(pid_t pid, std::chrono::seconds limit = kHangLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A folder of its own for the program's data, and the environment of a
// program that may fault: the sanitizer leaves the fatal signals to the
// program's own handlers, and no core file is left behind.
class CrashingProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        rlimit noCore { 0, 0 };
        getrlimit(RLIMIT_CORE, &m_core);
        noCore.rlim_max = m_core.rlim_max;
        setrlimit(RLIMIT_CORE, &noCore);
        const char* asan = std::getenv("ASAN_OPTIONS");
        m_asan
            = std::string(asan ? asan : "") + ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:detect_leaks=0";
    }
    void TearDown() override { setrlimit(RLIMIT_CORE, &m_core); }

    std::vector<std::string> environment(std::map<std::string, std::string> changes) const
    {
        changes["XDG_DATA_HOME"] = (m_dir / "data").string();
        changes["ASAN_OPTIONS"] = m_asan;
        return environmentWith(changes);
    }

    fs::path reportFolder() const { return m_dir / "data" / "Kelvo"; }
    std::vector<fs::path> reports() const
    {
        std::vector<fs::path> found;
        std::error_code ec;
        // The data folder also holds the program's other files.
        for (const auto& entry : fs::directory_iterator(reportFolder(), ec))
            if (entry.path().filename().string().starts_with("bug"))
                found.push_back(entry.path());
        return found;
    }

    kvtest::TempDir m_dir;

private:
    rlimit m_core {};
    std::string m_asan;
};

std::string reportName(time_t utc)
{
    char buffer[64];
    kv::ReportText name(buffer, sizeof buffer);
    kv::CrashReportFileName(kv::CivilFromSeconds(utc), "txt", name);
    return name.text();
}

TEST_F(CrashingProgram, FaultWritesTheReportAndEndsTheProgramBySignal)
{
    const time_t before = time(nullptr);
    const pid_t pid = start({ kProgram.string(), kv::kCrashTestSwitch },
        environment({ { kv::kCrashNoDialogVariable, "1" } }), m_dir / "output.txt");
    ASSERT_GT(pid, 0);
    const std::optional<int> status = waitFor(pid);
    const time_t after = time(nullptr);
    ASSERT_TRUE(status) << "the program did not end";
    ASSERT_TRUE(WIFSIGNALED(*status)) << "exit code " << WEXITSTATUS(*status) << "\n"
                                      << readFile(m_dir / "output.txt");
    EXPECT_EQ(WTERMSIG(*status), SIGSEGV);

    const std::vector<fs::path> written = reports();
    ASSERT_EQ(written.size(), 1u);
    const fs::path report = written[0];
    bool nameOfTheTime = false;
    for (time_t t = before; t <= after; ++t)
        nameOfTheTime = nameOfTheTime || report.filename() == reportName(t);
    EXPECT_TRUE(nameOfTheTime) << report.filename();
    EXPECT_NE(readFile(m_dir / "output.txt").find("report written to " + report.string()), std::string::npos);

    const std::string bytes = readFile(report);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\0');
    const std::string text = bytes.substr(0, bytes.find('\0'));
    EXPECT_EQ(text.size() + 1, bytes.size());

    const std::string program = fs::canonical(kProgram).string();
    const std::string lines[] = {
        "\r\nSystem:  Linux ",
        "\r\nProcess:  " + program + "\r\n",
        "\r\nModule:  " + program + "\r\n", // the fault is in the program's own code
        "\r\nException Code:  0000000B (SIGSEGV, code 1)\r\n",
        "\r\nWrite Address:  0000000000000010\r\n",
        "\r\nInstruction:  ",
        "\r\nRegisters:\r\nRAX: ",
        "\r\nRIP: ",
        "\r\nCall Stack:\r\n",
        "  " + program + "\r\n  +",
        "  Exception Offset\r\n",
        "\r\nModules:\r\n",
        "libc.so.6",
    };
    EXPECT_EQ(text.rfind("2.5 build ", 0), 0u) << text;
    for (const std::string& line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << "missing " << line << " in\n" << text;

    // The faulting function, the switch handling and main at least; at most 20.
    const size_t stack = text.find("\r\nCall Stack:");
    const size_t modules = text.find("\r\nModules:");
    ASSERT_LT(stack, modules);
    std::istringstream stackLines(text.substr(stack, modules - stack));
    int frames = 0;
    for (std::string line; std::getline(stackLines, line);)
        if (line.rfind("  +", 0) == 0 || line.size() == 17) // an offset, or a bare address and "\r"
            ++frames;
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 20);
}

bool haveDisplay()
{
    return std::getenv("DISPLAY") && kvtest::onPath("xdotool");
}

// The process ids of the windows whose title matches, once one is up.
// The owner of a window titled after titlePattern that match accepts,
// waited for; -1 when none came. Other tests share the display, and their
// windows may carry the same title, so the search goes on past them.
pid_t windowOwner(const std::string& titlePattern, const std::function<bool(pid_t)>& match)
{
    const auto end = std::chrono::steady_clock::now() + kHangLimit;
    while (std::chrono::steady_clock::now() < end) {
        const kvtest::ProcessResult found
            = kvtest::runProcess({ "xdotool", "search", "--sync", "--name", titlePattern }, kHangLimit);
        std::istringstream ids(found.out);
        for (std::string id; ids >> id;) {
            const kvtest::ProcessResult owner = kvtest::runProcess({ "xdotool", "getwindowpid", id });
            if (owner.ok())
                if (const auto pid = static_cast<pid_t>(std::stol(owner.out)); match(pid))
                    return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
}

std::vector<std::string> commandLineOf(pid_t pid)
{
    const std::string bytes = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        args.push_back(bytes.substr(at, end - at));
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return args;
}

// The processes whose parent is this one (with the report processes it
// adopted as their subreaper).
std::vector<pid_t> childrenOfThisProcess()
{
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string stat = readFile(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent == getpid())
            children.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return children;
}

// Ends and collects every child, so that none outlives a failed test.
void endChildren()
{
    for (pid_t child : childrenOfThisProcess()) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

TEST_F(CrashingProgram, FreshProcessShowsTheReportAfterTheFault)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool";
    // The report process outlives the crashed program; as its subreaper this
    // test can end it and collect it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t pid = start({ kProgram.string(), kv::kCrashTestSwitch },
        environment({ { kv::kCrashNoDialogVariable, "" }, { "QT_QPA_PLATFORM", "xcb" } }),
        m_dir / "output.txt");
    ASSERT_GT(pid, 0);
    const std::optional<int> status = waitFor(pid);
    const std::vector<fs::path> written = reports();
    if (!status || !WIFSIGNALED(*status) || WTERMSIG(*status) != SIGSEGV || written.size() != 1)
        endChildren();
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV);
    ASSERT_EQ(written.size(), 1u);

    // Before the main frame exists the report is the short message box.
    const std::vector<std::string> reportProcess { fs::canonical(kProgram).string(), kv::kCrashMessageSwitch,
        written[0].string() };
    const pid_t helper
        = windowOwner("^An error occurs in the program, please send below .txt file to support$",
            [&](pid_t owner) { return commandLineOf(owner) == reportProcess; });
    EXPECT_GT(helper, 0) << "no window of a report process for " << written[0];
    endChildren();
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A report process that faults itself writes its report but starts no
// further report process: a fault in the report window cannot loop.
TEST_F(CrashingProgram, ReportProcessStartsNoFurtherReportProcess)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t pid = start({ kProgram.string(), kv::kCrashTestSwitch, kv::kCrashReportSwitch, "" },
        environment({ { kv::kCrashNoDialogVariable, "" } }), m_dir / "output.txt");
    ASSERT_GT(pid, 0);
    const std::optional<int> status = waitFor(pid);
    // A report process would have been started before the fault ended the
    // program, and adopted by this test when it did.
    const std::vector<pid_t> left = childrenOfThisProcess();
    endChildren();
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV);
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_TRUE(left.empty()) << left.size() << " report processes started";
}

TEST_F(CrashingProgram, ReportSwitchOpensTheReportWindow)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool";
    const fs::path report = m_dir / "bug12957.txt";
    std::ofstream(report, std::ios::binary) << std::string("2.5 build 17\n\r\nSignal:  11 (SIGSEGV)\0", 35);
    const pid_t pid = start({ kProgram.string(), kv::kCrashReportSwitch, report.string() },
        environment({ { "QT_QPA_PLATFORM", "xcb" } }), m_dir / "output.txt");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(windowOwner("^Restart Kelvaro$", [&](pid_t owner) { return owner == pid; }), pid);
    kill(pid, SIGTERM);
    EXPECT_TRUE(waitFor(pid));
}

} // namespace

namespace {

// Recurses until the stack runs out; the volatile buffer keeps every frame.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int exhaustStack(int depth)
{
    volatile char frame[4096];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    return exhaustStack(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

// What a program does from main() until one of its threads runs out of stack.
void overflowTheStack(bool onWorkerThread)
{
    rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
    char name[] = "kv_shell_tests";
    char* argv[] = { name, nullptr };
    kv::InstallCrashHandlers(1, argv);
    if (onWorkerThread) {
        std::thread worker([] {
            kv::InstallThreadCrashTranslator();
            exhaustStack(0);
        });
        worker.join();
    }
    exhaustStack(0);
}

// A thread that runs out of stack can only be reported from a stack of its
// own: the handler runs on the thread's alternate signal stack.
TEST(CrashHandlerDeathTest, RunningOutOfStackIsReported)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child keeps this test's folder
    struct Case {
        const char* name;
        bool workerThread;
    };
    const Case cases[] = { { "main thread", false }, { "worker thread", true } };
    for (const Case& c : cases) {
        kvtest::TempDir dir;
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        setenv(kv::kCrashNoDialogVariable, "1", 1);
        EXPECT_EXIT(overflowTheStack(c.workerThread), ::testing::KilledBySignal(SIGSEGV), "report written to")
            << c.name;
        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(dir / "Kelvo"))
            written.push_back(entry.path());
        ASSERT_EQ(written.size(), 1u) << c.name;
        EXPECT_NE(readFile(written[0]).find("\r\nException Code:  0000000B (SIGSEGV"), std::string::npos)
            << c.name;
        unsetenv(kv::kCrashNoDialogVariable);
    }
}

} // namespace

#include "shell/crash/crash_handler.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <unwind.h>

#include "platform/app_services.h"
#include "shell/app/app_version.h"
#include "shell/crash/crash_report.h"
#include "shell/crash/module_map.h"
#include "shell/crash/report_text.h"

extern char** environ;

namespace kv {
namespace {

constexpr int kCrashSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };

// Everything the handler needs, prepared at installation: inside the handler
// nothing may allocate or take a lock.
struct CrashState {
    char dataFolder[4096] = {};
    char program[4096] = {};
    char version[64] = {};
    char system[512] = {};
    int64_t utcOffsetSeconds = 0;
    bool startReportProcess = false;
    std::atomic<bool> mainFrameExists { false };
    std::atomic<pid_t> reportingThread { 0 }; // 0 until the first fault

    // Work space of the one report a process writes.
    ModuleMap modules;
    uintptr_t frames[kMaxCrashFrames] = {};
    char reportPath[4096 + 64] = {};
    char text[32768] = {};
};

CrashState& state()
{
    static CrashState s;
    return s;
}

void copyText(char* out, size_t capacity, const std::string& text)
{
    // A text that does not fit is left empty rather than cut: a cut path
    // would name another file.
    out[0] = '\0';
    if (text.size() < capacity)
        std::memcpy(out, text.c_str(), text.size() + 1);
}

std::string versionString()
{
    return BuildVersionString(defaultProgramFolder() / "kelvo.build");
}

std::string systemString()
{
    utsname name {};
    if (uname(&name) != 0)
        return "unknown";
    return std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
}

int64_t utcOffsetSeconds()
{
    const time_t now = time(nullptr);
    tm local {};
    if (!localtime_r(&now, &local))
        return 0;
    return local.tm_gmtoff;
}

pid_t currentThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

void writeAll(int fd, const char* data, size_t size, bool& ok)
{
    while (ok && size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ok = false;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// mkdir -p on a path of the handler's own buffer; existing folders are fine.
void makeFolders(const char* folder)
{
    char path[sizeof(CrashState::dataFolder)];
    size_t length = 0;
    for (; folder[length] && length + 1 < sizeof path; ++length) {
        path[length] = folder[length];
        if (folder[length] == '/' && length > 0) {
            path[length] = '\0';
            mkdir(path, 0700);
            path[length] = '/';
        }
    }
    path[length] = '\0';
    mkdir(path, 0700);
}

// Writes the report file; leaves reportPath empty when it could not.
void writeReport(CrashState& s, int signal, const siginfo_t* info, const void* context)
{
    s.reportPath[0] = '\0';
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    ReportText path(s.reportPath, sizeof s.reportPath);
    path.add(s.dataFolder).add("/");
    CrashReportFileName(CivilFromSeconds(now.tv_sec), "txt", path);
    if (s.dataFolder[0] == '\0' || path.truncated()) {
        s.reportPath[0] = '\0';
        return;
    }

    CrashReportInput input;
    input.version = s.version;
    input.system = s.system;
    input.process = s.program;
    input.signal = signal;
    input.code = info ? info->si_code : 0;
    input.faultAddress = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    input.registers = RegistersFromContext(context);
    input.modules = s.modules.readOwnMaps() ? &s.modules : nullptr;
    input.frameCount = CollectCrashFrames(input.registers, s.modules, s.frames, kMaxCrashFrames);
    input.frames = s.frames;
    input.utcOffsetSeconds = s.utcOffsetSeconds;
    ReportText text(s.text, sizeof s.text);
    BuildCrashReportText(input, text);

    makeFolders(s.dataFolder);
    const int fd = open(s.reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    // The report file ends with one NUL byte after the text.
    writeAll(fd, text.text(), text.size() + 1, ok);
    if (fd >= 0 && close(fd) != 0)
        ok = false;
    if (!ok)
        s.reportPath[0] = '\0';
}

void tellTerminal(CrashState& s, int signal)
{
    ReportText line(s.text, sizeof s.text); // the report is on disk by now
    line.add("Kelvo: fatal signal ").addDec(signal).add(" (").add(CrashSignalName(signal)).add(")");
    if (s.reportPath[0])
        line.add(", report written to ").add(s.reportPath);
    line.add("\n");
    bool ok = true;
    writeAll(STDERR_FILENO, line.text(), line.size(), ok);
}

// A fresh copy of the program shows the report: this process is not fit to
// run a user interface any more.
void startReportProcess(const CrashState& s)
{
    const char* argv[] = { s.program, s.mainFrameExists.load() ? kCrashReportSwitch : kCrashMessageSwitch,
        s.reportPath, nullptr };
    // _Fork runs no fork handlers, so it is safe here even when the fault
    // happened while another thread held a lock of the C library.
    const pid_t pid = _Fork();
    if (pid != 0)
        return;
    for (int signal : kCrashSignals)
        ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The new process inherits nothing of this one's files but the terminal.
    if (syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
        for (int fd = 3; fd < 4096; ++fd)
            close(fd);
    // The running program itself, even when its file was replaced since.
    execve("/proc/self/exe", const_cast<char* const*>(argv), environ);
    _exit(127);
}

// Ends the process by `signal` with its default action once the handler
// returns (the signal stays blocked until then).
void endBySignal(int signal)
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void crashSignalHandler(int signal, siginfo_t* info, void* context)
{
    CrashState& s = state();
    const pid_t self = currentThreadId();
    pid_t reporter = 0;
    if (!s.reportingThread.compare_exchange_strong(reporter, self)) {
        // A fault while the report is written: on the reporting thread the
        // report itself failed, so end now; on another thread wait for the
        // reporter to end the process, but not for ever.
        if (reporter != self) {
            for (int i = 0; i < 100; ++i) {
                timespec pause { 0, 100 * 1000 * 1000 };
                nanosleep(&pause, nullptr);
            }
        }
        endBySignal(signal);
        return;
    }
    writeReport(s, signal, info, context);
    tellTerminal(s, signal);
    if (s.startReportProcess)
        startReportProcess(s);
    endBySignal(signal);
}

// The alternate signal stack of one thread, with a guard page below it.
class AltSignalStack {
public:
    AltSignalStack()
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const long minimum = sysconf(_SC_SIGSTKSZ);
        m_size = std::max<size_t>(128 * 1024, minimum > 0 ? static_cast<size_t>(minimum) : 0);
        m_size = (m_size + page - 1) / page * page;
        void* memory
            = mmap(nullptr, m_size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        m_memory = static_cast<char*>(memory);
        m_guard = page;
        mprotect(m_memory, page, PROT_NONE);
        stack_t stack {};
        stack.ss_sp = m_memory + page;
        stack.ss_size = m_size;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(m_memory, m_size + page);
            m_memory = nullptr;
        }
    }
    ~AltSignalStack()
    {
        if (!m_memory)
            return;
        stack_t current {};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_memory + m_guard) {
            stack_t off {};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(m_memory, m_size + m_guard);
    }
    AltSignalStack(const AltSignalStack&) = delete;
    AltSignalStack& operator=(const AltSignalStack&) = delete;

private:
    char* m_memory = nullptr;
    size_t m_size = 0;
    size_t m_guard = 0;
};

_Unwind_Reason_Code countFrame(_Unwind_Context*, void*)
{
    return _URC_NO_REASON;
}

bool switchedOn(const char* value)
{
    return value && value[0] && std::strcmp(value, "0") != 0;
}

} // namespace

void InstallCrashHandlers(int argc, char** argv)
{
    CrashState& s = state();
    copyText(s.dataFolder, sizeof s.dataFolder, defaultDataFolder().string());
    char program[sizeof s.program] = {};
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    copyText(
        s.program, sizeof s.program, length > 0 ? std::string(program, static_cast<size_t>(length)) : "");
    copyText(s.version, sizeof s.version, versionString());
    copyText(s.system, sizeof s.system, systemString());
    s.utcOffsetSeconds = utcOffsetSeconds();

    bool reportProcess = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kCrashReportSwitch) == 0 || std::strcmp(argv[i], kCrashMessageSwitch) == 0)
            reportProcess = true;
    s.startReportProcess = !reportProcess && s.program[0] && !switchedOn(std::getenv(kCrashNoDialogVariable));

    // The first unwind loads and binds the unwinder; do it now, not in the handler.
    _Unwind_Backtrace(countFrame, nullptr);

    InstallThreadCrashTranslator();
    struct sigaction action { };
    action.sa_sigaction = crashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kCrashSignals)
        sigaction(signal, &action, nullptr);
}

void InstallThreadCrashTranslator()
{
    thread_local AltSignalStack stack;
    (void)stack;
}

void SetCrashMainFrameExists(bool exists)
{
    state().mainFrameExists.store(exists);
}

void CrashForTest()
{
    // Through a volatile address the compiler cannot see the fault coming.
    volatile uintptr_t address = 0x10;
    *reinterpret_cast<volatile int*>(address) = 1;
    std::abort();
}

} // namespace kv

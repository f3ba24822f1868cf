// The crash report: handlers that write a report of a fatal signal into the
// data folder and end the process.
//
// On SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT the handler (running on the
// thread's alternate signal stack) writes "bug<month><day><hour><minute>
// <second>.txt" (UTC, no leading zeros) into the data folder, starts a fresh
// copy of the program with kCrashReportSwitch and the report's path so that
// the report is shown to the user by a sound process, and then ends this
// process by the same signal with its default action (a core dump when the
// system keeps them). The program never carries on after a fault: its state
// may be corrupt. Only the first fault of a process is reported.
//
// No minidump is written: the system's core dump stands in for it.
#pragma once

namespace kv {

// The program's switches of the crash report, handled by RunCrashSwitches.
// kCrashReportSwitch and kCrashMessageSwitch are followed by the report path
// (empty when no report could be written).
inline constexpr const char* kCrashReportSwitch = "--crash-report"; // show the report dialog
inline constexpr const char* kCrashMessageSwitch = "--crash-message"; // the short message box
inline constexpr const char* kCrashTestSwitch = "--crash-test"; // fault at once (for tests)

// When this environment variable is set (to anything but empty or "0") at
// installation, a crash writes its report but shows nothing.
inline constexpr const char* kCrashNoDialogVariable = "KELVO_CRASH_NO_DIALOG";

// Installs the handlers for the whole process and the alternate signal stack
// of the calling thread. Call first thing in main, before any thread starts:
// it also fixes the data folder (defaultDataFolder()), the program path and
// the version string that a report uses. A process started with one of the
// report switches writes reports but starts no further report process.
void InstallCrashHandlers(int argc, char** argv);

// Gives the calling thread an alternate signal stack, so that a fault from
// running out of stack can still be reported. Every worker thread calls it
// first; the stack is freed when the thread ends.
void InstallThreadCrashTranslator();

// Tells the handlers whether the main frame exists: a crash before it
// exists shows the short message box instead of the report dialog.
// Async-signal-safe; any thread.
void SetCrashMainFrameExists(bool exists);

// Faults at once with SIGSEGV by writing through a bad address. For tests.
[[noreturn]] void CrashForTest();

} // namespace kv

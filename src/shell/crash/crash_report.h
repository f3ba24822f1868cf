// The text of a crash report: what faulted (signal, address, registers of
// x86-64, the instruction bytes), the call stack and the loaded modules.
// Everything here runs inside the signal handler: async-signal-safe, no
// allocation; memory of the crashed process is read through a system call
// that fails cleanly on unmapped addresses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/crash/report_text.h"

namespace kv {

class ModuleMap;

// The crashed thread's x86-64 registers.
struct CrashRegisters {
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0, rsp = 0, rbp = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0, eflags = 0;
    uint64_t err = 0; // the page fault's error code: bit 1 set for a write
};

// The registers of a ucontext_t (the third argument of an SA_SIGINFO handler).
CrashRegisters RegistersFromContext(const void* ucontext);

// Copies `size` bytes of this process's memory at `address` into `out`;
// false when any of it is not readable. Never faults.
bool ReadOwnMemory(uintptr_t address, void* out, size_t size);

// The most frames a report lists.
constexpr size_t kMaxCrashFrames = 20;

// Follows the chain of saved frame pointers from `rbp`: the first frame is
// `rip`, each further one the return address saved beside a frame pointer,
// as long as it can be read and points into executable memory and the chain
// goes up the stack. Returns the number of frames written (at most `max`).
size_t WalkFramePointers(
    uintptr_t rip, uintptr_t rbp, const ModuleMap& modules, uintptr_t* frames, size_t max);

// The call stack of the faulting code, called inside the signal handler:
// unwinds from the handler through the signal frame with the unwind tables
// and keeps the frames from the faulting instruction on; when the unwinder
// does not reach it, follows the frame pointers instead.
size_t CollectCrashFrames(
    const CrashRegisters& registers, const ModuleMap& modules, uintptr_t* frames, size_t max);

struct CrashReportInput {
    const char* version = ""; // product version string
    const char* system = ""; // operating system, one line
    const char* process = ""; // full path of the program
    int signal = 0;
    int code = 0; // si_code
    uintptr_t faultAddress = 0; // si_addr
    CrashRegisters registers;
    const uintptr_t* frames = nullptr; // frames[0] is the faulting instruction
    size_t frameCount = 0;
    const ModuleMap* modules = nullptr; // may be null: no module names
    int64_t utcOffsetSeconds = 0; // local time minus UTC, for file dates
};

// Writes the report text (lines separated by "\r\n") into `out`.
void BuildCrashReportText(const CrashReportInput& input, ReportText& out);

// The signal's name ("SIGSEGV"), or "signal" for one the report does not know.
const char* CrashSignalName(int signal);

} // namespace kv

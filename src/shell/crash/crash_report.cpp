/*
 * Turns the state at a fault into the report's text: registers come from the signal context, the
 * stack is walked for return addresses, and both are printed with the modules they fall in. The
 * crash handler runs this code, so results go into buffers the caller owns, and memory at doubtful
 * addresses is read through the kernel. Registers must be taken first, because the saved rip tells
 * the unwinder where the faulting code's frames begin.
 */
#include "shell/crash/crash_report.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include "shell/crash/module_map.h"

namespace kv {

// Expects the third argument of an SA_SIGINFO handler, which must not be null. The REG_ indexes
// are those of x86-64 Linux.
CrashRegisters RegistersFromContext(const void* ucontext)
{
    const auto* context = static_cast<const ucontext_t*>(ucontext);
    const greg_t* g = context->uc_mcontext.gregs;
    const auto reg = [g](int index) { return static_cast<uint64_t>(g[index]); };
    CrashRegisters r;
    r.rax = reg(REG_RAX);
    r.rbx = reg(REG_RBX);
    r.rcx = reg(REG_RCX);
    r.rdx = reg(REG_RDX);
    r.rsi = reg(REG_RSI);
    r.rdi = reg(REG_RDI);
    r.rsp = reg(REG_RSP);
    r.rbp = reg(REG_RBP);
    r.r8 = reg(REG_R8);
    r.r9 = reg(REG_R9);
    r.r10 = reg(REG_R10);
    r.r11 = reg(REG_R11);
    r.r12 = reg(REG_R12);
    r.r13 = reg(REG_R13);
    r.r14 = reg(REG_R14);
    r.r15 = reg(REG_R15);
    r.rip = reg(REG_RIP);
    r.eflags = reg(REG_EFL);
    r.err = reg(REG_ERR);
    return r;
}

// The kernel does the copying, so an unmapped address makes the call fail instead of faulting
// again inside the handler. A partial read also gives false, so `out` is complete only on true.
bool ReadOwnMemory(uintptr_t address, void* out, size_t size)
{
    iovec local { out, size };
    iovec remote { reinterpret_cast<void*>(address), size };
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// Relies on code that keeps rbp as a frame pointer: the caller's rbp is at [rbp] and the return
// address at [rbp+8]. The first entry is rip itself, stored unchecked, so even a jump to a bad
// address yields one frame.
size_t WalkFramePointers(
    uintptr_t rip, uintptr_t rbp, const ModuleMap& modules, uintptr_t* frames, size_t max)
{
    if (max == 0)
        return 0;
    size_t count = 0;
    frames[count++] = rip;
    uintptr_t framePointer = rbp;
    while (count < max) {
        uintptr_t saved[2]; // the caller's frame pointer, then the return address
        if (!ReadOwnMemory(framePointer, saved, sizeof saved) || !modules.isExecutable(saved[1]))
            break;
        frames[count++] = saved[1];
        // A frame at 0x7000 that saved 0x7040 leads on; one that saved 0x7000 or 0 ends the walk,
        // with its return address already stored. This also stops a chain that loops.
        if (saved[0] <= framePointer) // the chain must go up the stack
            break;
        framePointer = saved[0];
    }
    return count;
}

namespace {

struct UnwindState {
    uintptr_t* frames;
    size_t max;
    size_t count;
    uintptr_t rip;
    size_t skipped; // frames of the handler itself, below the signal frame
};

_Unwind_Reason_Code collectFrame(_Unwind_Context* context, void* argument)
{
    auto* state = static_cast<UnwindState*>(argument);
    int beforeInstruction = 0;
    const uintptr_t ip = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (ip == 0) // below the program's entry point
        return _URC_END_OF_STACK;
    // The handler's own frames come first and are dropped until one matches the faulting rip.
    // Without a match the 64th dropped frame ends the walk, and count stays 0.
    if (state->count == 0 && ip != state->rip)
        return ++state->skipped < 64 ? _URC_NO_REASON : _URC_END_OF_STACK;
    state->frames[state->count++] = ip;
    return state->count < state->max ? _URC_NO_REASON : _URC_END_OF_STACK;
}

} // namespace

size_t CollectCrashFrames(
    const CrashRegisters& registers, const ModuleMap& modules, uintptr_t* frames, size_t max)
{
    // collectFrame stores a frame before it compares count with max, so it must not run with no
    // room at all.
    if (max == 0)
        return 0;
    UnwindState state { frames, max, 0, static_cast<uintptr_t>(registers.rip), 0 };
    _Unwind_Backtrace(collectFrame, &state);
    // One frame or none means the unwinder did not get past the faulting function, for example
    // after a jump to a bad address. The frame pointer walk then starts again from rip and
    // overwrites `frames`.
    if (state.count > 1)
        return state.count;
    return WalkFramePointers(registers.rip, registers.rbp, modules, frames, max);
}

const char* CrashSignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

namespace {

void addRegister(ReportText& out, const char* name, uint64_t value, bool first)
{
    out.add(first ? "\r\n" : "  ").add(name).add(" ").addHex(value, 16);
}

void addModuleDate(ReportText& out, const char* path, int64_t utcOffsetSeconds)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return;
    // Adding the offset before the split gives the local date without localtime_r, which may take
    // a lock. With an offset of 3600, 23:30 UTC on the 4th becomes the 5th.
    const CivilTime t = CivilFromSeconds(static_cast<int64_t>(info.st_mtime) + utcOffsetSeconds);
    out.add("\r\nDate Modified:  ").addDec(t.month, 2).add("/").addDec(t.day, 2).add("/").addDec(t.year);
}

// Consecutive frames in one module share a heading with its base and path, and each is printed as
// an offset: 0x401234 in a module based at 0x400000 gives 1234.
void addCallStack(ReportText& out, const CrashReportInput& in)
{
    out.add("\r\nCall Stack:");
    const CrashModule* previous = nullptr;
    for (size_t i = 0; i < in.frameCount && i < kMaxCrashFrames; ++i) {
        const uintptr_t address = in.frames[i];
        const CrashModule* module = in.modules ? in.modules->moduleFor(address) : nullptr;
        if (!module) {
            out.add("\r\n").addHex(address, 16);
            // Makes the next known frame print its module heading again, even if it is the same
            // module as before the raw address.
            previous = nullptr;
            continue;
        }
        if (module != previous)
            out.add("\r\n").addHex(module->base, 16).add("  ").add(module->path);
        out.add("\r\n  +").addHex(address - module->base, 8);
        // Frame 0 is the faulting instruction; the later entries are return addresses, which point
        // behind their calls.
        if (i == 0)
            out.add("  Exception Offset");
        previous = module;
    }
}

} // namespace

// Rows begin with their line break, so an optional row can be left out without a gap. Without a
// module map, rip and the frames are still printed, as raw addresses.
void BuildCrashReportText(const CrashReportInput& in, ReportText& out)
{
    const CrashRegisters& r = in.registers;
    out.add(in.version).add("\n");
    out.add("\r\nSystem:  ").add(in.system);
    out.add("\r\nProcess:  ").add(in.process);

    const CrashModule* module = in.modules ? in.modules->moduleFor(r.rip) : nullptr;
    if (module) {
        out.add("\r\nModule:  ").add(module->path);
        addModuleDate(out, module->path, in.utcOffsetSeconds);
    } else {
        out.add("\r\nException Addr:  ").addHex(r.rip, 16);
    }

    // The signal number stands where the exception code stands in every report.
    out.add("\r\nException Code:  ").addHex(static_cast<uint32_t>(in.signal), 8);
    out.add(" (").add(CrashSignalName(in.signal)).add(", code ").addDec(in.code).add(")");
    // An error code of 6 has bit 1 set and gives Write; 4 gives Read.
    if (in.signal == SIGSEGV) {
        // Bit 1 of the page fault's error code tells a write from a read.
        out.add("\r\n").add((r.err & 2) ? "Write" : "Read").add(" Address:  ").addHex(in.faultAddress, 16);
    }

    out.add("\r\nInstruction: ");
    unsigned char code[16];
    const bool readable = ReadOwnMemory(r.rip, code, sizeof code);
    for (unsigned char byte : code) {
        if (readable)
            out.add(" ").addHex(byte, 2);
        else
            out.add(" ??");
    }

    out.add("\r\nRegisters:");
    addRegister(out, "RAX:", r.rax, true);
    addRegister(out, "RBX:", r.rbx, false);
    addRegister(out, "RCX:", r.rcx, false);
    addRegister(out, "RDX:", r.rdx, false);
    addRegister(out, "RSI:", r.rsi, true);
    addRegister(out, "RDI:", r.rdi, false);
    addRegister(out, "RSP:", r.rsp, false);
    addRegister(out, "RBP:", r.rbp, false);
    addRegister(out, "R8: ", r.r8, true);
    addRegister(out, "R9: ", r.r9, false);
    addRegister(out, "R10:", r.r10, false);
    addRegister(out, "R11:", r.r11, false);
    addRegister(out, "R12:", r.r12, true);
    addRegister(out, "R13:", r.r13, false);
    addRegister(out, "R14:", r.r14, false);
    addRegister(out, "R15:", r.r15, false);
    addRegister(out, "RIP:", r.rip, true);
    out.add("  EFlags: ").addHex(r.eflags, 8);

    addCallStack(out, in);

    out.add("\r\nModules:");
    // The null test is part of the loop condition, so a missing map leaves just the heading.
    for (size_t i = 0; in.modules && i < in.modules->moduleCount(); ++i) {
        const CrashModule& m = in.modules->module(i);
        if (!m.hasCode)
            continue;
        out.add("\r\n").addHex(m.base, 16).add("-").addHex(m.end, 16).add("  ").add(m.path);
    }
}

} // namespace kv

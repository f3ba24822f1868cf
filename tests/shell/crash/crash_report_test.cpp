/*
 * Checks the text of a crash report and the stack walk without a real crash. A hand-made signal
 * context, a list of memory map lines and a list of frame addresses go into the report input, and
 * the finished text is compared whole or searched for single lines. The stack walk is tested apart
 * from that, on arrays laid out like chained frames and against the test process's own memory map.
 */
#include "shell/crash/crash_report.h"

#include <gtest/gtest.h>

#include "shell/crash/module_map.h"
#include "support/temp_dir.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <ucontext.h>

namespace {

// Three adjacent ranges of one program, which the report joins into a single module from
// 4000000000400000 to 4000000000406000. The locale file has no executable range and is missing
// from the expected module list.
const char* const kReportMaps[] = {
    "4000000000400000-4000000000401000 r--p 00000000 08:01 42 /opt/kelvo/bin/kelvo",
    "4000000000401000-4000000000405000 r-xp 00001000 08:01 42 /opt/kelvo/bin/kelvo",
    "4000000000405000-4000000000406000 rw-p 00005000 08:01 42 /opt/kelvo/bin/kelvo",
    "7f0000000000-7f0000010000 r-xp 00000000 08:01 43 /usr/lib/libdemo.so",
    "7f0000100000-7f0000101000 r--p 00000000 08:01 44 /usr/lib/locale/C.utf8/LC_CTYPE",
};

// The map lives on the heap because the report input keeps a plain pointer to it, which stays
// valid when the owning pointer moves.
std::unique_ptr<kv::ModuleMap> mapOf(const std::vector<std::string>& lines)
{
    auto map = std::make_unique<kv::ModuleMap>();
    for (const std::string& line : lines)
        map->addMapsLine(line.data(), line.size());
    return map;
}

std::unique_ptr<kv::ModuleMap> reportDemoMap()
{
    return mapOf({ std::begin(kReportMaps), std::end(kReportMaps) });
}

// The context a SIGSEGV handler receives, made by hand.
ucontext_t syntheticContext(uintptr_t rip, greg_t err)
{
    ucontext_t context;
    // Cleared first, so that fields not set below read as zero.
    std::memset(&context, 0, sizeof context);
    greg_t* g = context.uc_mcontext.gregs;
    g[REG_RAX] = 0xA;
    g[REG_RBX] = 0xB;
    g[REG_RCX] = 0xC;
    g[REG_RDX] = 0xD;
    g[REG_RSI] = 0x51;
    g[REG_RDI] = 0xD1;
    g[REG_RSP] = 0x7FFC0000;
    g[REG_RBP] = 0x7FFC0100;
    // Relies on R8 to R15 having consecutive indexes; R8 gets 8 and R15 gets 15, printed as F.
    for (int i = 0; i < 8; ++i)
        g[REG_R8 + i] = 8 + i;
    g[REG_RIP] = static_cast<greg_t>(rip);
    g[REG_EFL] = 0x10246;
    // On x86, bit 1 of the page fault error code marks a write: 6 (binary 110) is a write and 4
    // (binary 100) a read.
    g[REG_ERR] = err;
    return context;
}

// Keeps the input together with the map and frames it points to. A test may change the parts
// before calling text(), but one that replaces the map must also set input.modules again.
struct Report {
    kv::CrashReportInput input;
    std::unique_ptr<kv::ModuleMap> modules = reportDemoMap();
    std::vector<uintptr_t> frames;

    Report(uintptr_t rip = 0x4000000000401234, greg_t err = 6)
    {
        const ucontext_t context = syntheticContext(rip, err);
        input.version = "2.5 build 17";
        input.system = "Linux test x86_64";
        input.process = "/opt/kelvo/bin/kelvo";
        input.signal = SIGSEGV;
        input.code = 1;
        input.faultAddress = 0x10;
        input.registers = kv::RegistersFromContext(&context);
        input.modules = modules.get();
        // The faulting address comes first. The others cover a second address in the same module,
        // one in the library, a return to the program, and an address in no module.
        frames = { rip, 0x4000000000401500, 0x7f0000000100, 0x4000000000401600, 0xDEADBEEF };
    }

    std::string text()
    {
        // Set here and not in the constructor, because tests may assign new frames in between, and
        // that can move the vector's storage.
        input.frames = frames.data();
        input.frameCount = frames.size();
        // The buffer is shared by all reports; the result is copied into the returned string, so
        // the next call cannot change it.
        static char buffer[32768];
        kv::ReportText out(buffer, sizeof buffer);
        kv::BuildCrashReportText(input, out);
        return out.text();
    }
};

std::string repeat(const std::string& s, int n)
{
    std::string all;
    for (int i = 0; i < n; ++i)
        all += s;
    return all;
}

TEST(CrashReport, LayoutOfAnAccessFault)
{
    // The faulting code's bytes cannot be read: the synthetic program lies at addresses no
    // process can map, whatever the test program's own layout.
    const std::string expected = "2.5 build 17\n"
                                 "\r\nSystem:  Linux test x86_64"
                                 "\r\nProcess:  /opt/kelvo/bin/kelvo"
                                 "\r\nModule:  /opt/kelvo/bin/kelvo"
                                 "\r\nException Code:  0000000B (SIGSEGV, code 1)"
                                 "\r\nWrite Address:  0000000000000010"
                                 "\r\nInstruction: "
        + repeat(" ??", 16)
        + "\r\nRegisters:"
          "\r\nRAX: 000000000000000A  RBX: 000000000000000B  RCX: 000000000000000C  RDX: 000000000000000D"
          "\r\nRSI: 0000000000000051  RDI: 00000000000000D1  RSP: 000000007FFC0000  RBP: 000000007FFC0100"
          "\r\nR8:  0000000000000008  R9:  0000000000000009  R10: 000000000000000A  R11: 000000000000000B"
          "\r\nR12: 000000000000000C  R13: 000000000000000D  R14: 000000000000000E  R15: 000000000000000F"
          "\r\nRIP: 4000000000401234  EFlags: 00010246"
          "\r\nCall Stack:"
          "\r\n4000000000400000  /opt/kelvo/bin/kelvo"
          "\r\n  +00001234  Exception Offset"
          "\r\n  +00001500"
          "\r\n00007F0000000000  /usr/lib/libdemo.so"
          "\r\n  +00000100"
          "\r\n4000000000400000  /opt/kelvo/bin/kelvo"
          "\r\n  +00001600"
          "\r\n00000000DEADBEEF"
          "\r\nModules:"
          "\r\n4000000000400000-4000000000406000  /opt/kelvo/bin/kelvo"
          "\r\n00007F0000000000-00007F0000010000  /usr/lib/libdemo.so";
    // Offsets count from the module's start: 4000000000401234 - 4000000000400000 = 1234. A
    // module's heading is printed when the module changes, so the first two frames share one and
    // the program is named again after the library.
    EXPECT_EQ(Report().text(), expected);
}

TEST(CrashReport, OnlyAnAccessFaultNamesTheAddressWithReadOrWrite)
{
    struct Case {
        int signal;
        greg_t err;
        const char* signalLine;
        const char* addressLine; // null: none
    };
    // SIGBUS gets the same error code 6 as the write case, which shows that the address line
    // depends on the signal and not on that code alone.
    const Case cases[] = {
        { SIGSEGV, 6, "\r\nException Code:  0000000B (SIGSEGV, code 1)",
            "\r\nWrite Address:  0000000000000010" },
        { SIGSEGV, 4, "\r\nException Code:  0000000B (SIGSEGV, code 1)",
            "\r\nRead Address:  0000000000000010" },
        { SIGBUS, 6, "\r\nException Code:  00000007 (SIGBUS, code 1)", nullptr },
        { SIGFPE, 0, "\r\nException Code:  00000008 (SIGFPE, code 1)", nullptr },
        { SIGABRT, 0, "\r\nException Code:  00000006 (SIGABRT, code 1)", nullptr },
    };
    for (const Case& c : cases) {
        Report report(0x4000000000401234, c.err);
        report.input.signal = c.signal;
        const std::string text = report.text();
        EXPECT_NE(text.find(c.signalLine), std::string::npos) << c.signalLine;
        if (c.addressLine)
            EXPECT_NE(text.find(c.addressLine), std::string::npos) << c.addressLine;
        else
            EXPECT_EQ(text.find(" Address:  "), std::string::npos) << c.signalLine;
    }
}

TEST(CrashReport, CodeOutsideEveryModuleShowsItsAddressAndBytes)
{
    // Readable bytes in the test itself, though the demo map does not list their address. The
    // report shows 16 of them, so the 90 in seventeenth place must not appear.
    alignas(16) static const unsigned char code[32] = { 0xC7, 0x00, 0x01, 0x00, 0x00, 0x00, 0xE8, 0xEE, 0xE7,
        0xFD, 0xFF, 0xE8, 0x89, 0xEC, 0xFD, 0xFF, 0x90 };
    const auto rip = reinterpret_cast<uintptr_t>(code);
    Report report(rip);
    const std::string text = report.text();
    char address[32];
    // Padded to 16 upper-case digits, as the report prints addresses.
    std::snprintf(address, sizeof address, "%016lX", static_cast<unsigned long>(rip));
    EXPECT_NE(text.find(std::string("\r\nException Addr:  ") + address), std::string::npos);
    EXPECT_EQ(text.find("\r\nModule:"), std::string::npos);
    EXPECT_NE(text.find("\r\nInstruction:  C7 00 01 00 00 00 E8 EE E7 FD FF E8 89 EC FD FF\r\n"),
        std::string::npos);
    // A frame outside every module is its bare address.
    EXPECT_NE(
        text.find(std::string("\r\nCall Stack:\r\n") + address + "\r\n4000000000400000"), std::string::npos);
}

TEST(CrashReport, ModuleDateIsTheFilesLocalModificationDate)
{
    kvtest::TempDir dir;
    const std::string program = (dir / "kelvo").string();
    // The file has to exist, because the report takes the date from the file the map line names.
    std::ofstream(program) << "x";
    // Modified 2026-01-02 09:05:07 UTC.
    const timespec times[2] = { { 1767344707, 0 }, { 1767344707, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, program.c_str(), times, 0), 0);

    struct Case {
        int64_t utcOffsetSeconds;
        const char* date;
    };
    // The time is 09:05 on 2 January: ten hours earlier is 23:05 on the 1st, and fifteen hours
    // later is 00:05 on the 3rd.
    const Case cases[] = { { 0, "01/02/2026" }, { -10 * 3600, "01/01/2026" }, { 15 * 3600, "01/03/2026" } };
    for (const Case& c : cases) {
        Report report;
        // The assignment destroys the demo map, so the input must be pointed at the new one before
        // the text is built.
        report.modules = mapOf({ "4000000000400000-4000000000405000 r-xp 00000000 08:01 42 " + program });
        report.input.modules = report.modules.get();
        report.input.utcOffsetSeconds = c.utcOffsetSeconds;
        const std::string text = report.text();
        EXPECT_NE(
            text.find("\r\nModule:  " + program + "\r\nDate Modified:  " + c.date + "\r\nException Code:"),
            std::string::npos)
            << c.date;
    }
}

TEST(CrashReport, CallStackStopsAfterTwentyFrames)
{
    Report report;
    // Five frames more than the limit, all inside the program, so that each printed frame has an
    // offset line the loop can count.
    report.frames.assign(25, 0x4000000000401500);
    report.frames[0] = 0x4000000000401234;
    const std::string text = report.text();
    size_t frames = 0;
    for (size_t at = text.find("\r\n  +"); at != std::string::npos; at = text.find("\r\n  +", at + 1))
        ++frames;
    EXPECT_EQ(frames, kv::kMaxCrashFrames);
}

// Frames laid out as code with frame pointers leaves them: each frame holds
// the caller's frame pointer and then the return address.
struct FakeStack {
    // Room for 40 pairs. The closing zero pair takes one, so at most 39 frames fit. The links are
    // addresses inside this object, so a copy would still point into the original.
    uintptr_t words[2 * 40] = {};

    FakeStack(int frames, uintptr_t returnAddress)
    {
        for (int i = 0; i < frames; ++i) {
            // The caller's pair lies at a higher address, as on a stack that grows downwards.
            words[2 * i] = reinterpret_cast<uintptr_t>(&words[2 * (i + 1)]);
            words[2 * i + 1] = returnAddress;
        }
        words[2 * frames] = 0; // the outermost frame
        words[2 * frames + 1] = 0;
    }
    uintptr_t top() const { return reinterpret_cast<uintptr_t>(&words[0]); }
};

TEST(CrashReport, FramePointerWalk)
{
    auto modules = std::make_unique<kv::ModuleMap>();
    // The walk checks return addresses against this map, so it has to describe the running test
    // program.
    ASSERT_TRUE(modules->readOwnMaps());
    // A function's address stands in for a return address, since it lies in an executable range.
    const auto code = reinterpret_cast<uintptr_t>(&syntheticContext);
    uintptr_t frames[kv::kMaxCrashFrames];

    FakeStack deep(30, code);
    // The given instruction pointer comes first, so 1 + 30 frames are cut to 20. It is kept as it
    // is, although 0x1234 is no code address.
    EXPECT_EQ(kv::WalkFramePointers(0x1234, deep.top(), *modules, frames, kv::kMaxCrashFrames), 20u);
    EXPECT_EQ(frames[0], 0x1234u);
    EXPECT_EQ(frames[19], code);

    FakeStack shallow(5, code);
    // 1 + 5 return addresses; the zero pair then ends the walk.
    EXPECT_EQ(kv::WalkFramePointers(0x1234, shallow.top(), *modules, frames, kv::kMaxCrashFrames), 6u);

    FakeStack looping(10, code);
    // The first four pairs still give their return addresses, hence 1 + 4 = 5. The walk stops
    // because a saved pointer must lead further up the stack, which also rules out an endless
    // loop.
    looping.words[2 * 3] = looping.top(); // the fourth frame points back down the stack
    EXPECT_EQ(kv::WalkFramePointers(0x1234, looping.top(), *modules, frames, kv::kMaxCrashFrames), 5u);

    // A heap address is not executable, so the first return address is refused and just the
    // instruction pointer remains.
    FakeStack dataReturn(10, reinterpret_cast<uintptr_t>(modules.get())); // not code
    EXPECT_EQ(kv::WalkFramePointers(0x1234, dataReturn.top(), *modules, frames, kv::kMaxCrashFrames), 1u);

    // An unreadable frame pointer ends the walk without a fault.
    EXPECT_EQ(kv::WalkFramePointers(0x1234, 0x10, *modules, frames, kv::kMaxCrashFrames), 1u);
}

} // namespace

/*
 * Feeds a fixed list of memory map lines to a ModuleMap and checks how they are grouped into
 * modules, which addresses fall in a module and which of them are code. The tests on the fixed
 * list each build their own map through demoMap(), so they share no state; the last one reads the
 * maps of the running test program instead. A change to kMaps has to be carried into the expected
 * addresses.
 */
#include "shell/crash/module_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// A small process: a program in three mappings with its anonymous data after
// it, a library, and a data file that holds no code.
const char* const kMaps[] = {
    "00400000-00401000 r--p 00000000 08:01 42                 /opt/kelvo/bin/kelvo",
    "00401000-00405000 r-xp 00001000 08:01 42                 /opt/kelvo/bin/kelvo",
    "00405000-00406000 rw-p 00005000 08:01 42                 /opt/kelvo/bin/kelvo",
    "00406000-00407000 rw-p 00000000 00:00 0 ",
    "7f0000000000-7f0000010000 r-xp 00000000 08:01 43         /usr/lib/libdemo.so (deleted)",
    "7f0000100000-7f0000101000 r--p 00000000 08:01 44         /usr/lib/locale/C.utf8/LC_CTYPE",
    "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0          [stack]",
    "",
    "not a line of the maps",
    "00500000-00400000 r-xp 00000000 08:01 45                 /backwards",
};

std::unique_ptr<kv::ModuleMap> demoMap()
{
    auto map = std::make_unique<kv::ModuleMap>();
    // The malformed lines are fed like the others, each with its length and without a newline.
    for (const char* line : kMaps)
        map->addMapsLine(line, std::strlen(line));
    return map;
}

TEST(ModuleMap, GroupsTheMappingsOfOneModule)
{
    const auto map = demoMap();
    // Ten lines leave three modules: the program's three mappings become one, and the anonymous
    // block, the stack, the empty line, the non-line and the backwards range give none.
    ASSERT_EQ(map->moduleCount(), 3u);
    EXPECT_STREQ(map->module(0).path, "/opt/kelvo/bin/kelvo");
    EXPECT_EQ(map->module(0).base, 0x400000u);
    // The anonymous block reaches 0x407000 but must not stretch the program past its last file
    // mapping.
    EXPECT_EQ(map->module(0).end, 0x406000u);
    EXPECT_TRUE(map->module(0).hasCode);
    EXPECT_STREQ(map->module(1).path, "/usr/lib/libdemo.so (deleted)");
    EXPECT_TRUE(map->module(1).hasCode);
    EXPECT_STREQ(map->module(2).path, "/usr/lib/locale/C.utf8/LC_CTYPE");
    EXPECT_FALSE(map->module(2).hasCode);
}

TEST(ModuleMap, FindsTheModuleAndCodeOfAnAddress)
{
    const auto map = demoMap();
    struct Case {
        uintptr_t address;
        const char* module; // null: none
        bool executable;
    };
    // Executable is a matter of the mapping, not the module: 0x401000 and 0x404FFF are the first
    // and last bytes of the r-x mapping, while 0x400000 and 0x405FFF lie in the same module and
    // are not code.
    const Case cases[] = {
        { 0x3FFFFF, nullptr, false }, { 0x400000, "/opt/kelvo/bin/kelvo", false },
        { 0x401000, "/opt/kelvo/bin/kelvo", true }, { 0x404FFF, "/opt/kelvo/bin/kelvo", true },
        { 0x405FFF, "/opt/kelvo/bin/kelvo", false },
        { 0x406000, nullptr, false }, // anonymous memory after the program
        { 0x7f0000000100, "/usr/lib/libdemo.so (deleted)", true },
        { 0x7f0000010000, nullptr, false }, // the end is not part of it
        { 0x7ffc00000010, nullptr, false }, { 0x450000, nullptr, false }, // the backwards line added nothing
    };
    for (const Case& c : cases) {
        const kv::CrashModule* module = map->moduleFor(c.address);
        if (c.module) {
            ASSERT_NE(module, nullptr) << std::hex << c.address;
            EXPECT_STREQ(module->path, c.module) << std::hex << c.address;
        } else {
            EXPECT_EQ(module, nullptr) << std::hex << c.address;
        }
        EXPECT_EQ(map->isExecutable(c.address), c.executable) << std::hex << c.address;
    }
}

TEST(ModuleMap, ReadsThisProcess)
{
    auto map = std::make_unique<kv::ModuleMap>();
    ASSERT_TRUE(map->readOwnMaps());
    // A function of this test gives an address in the running program's own code.
    const auto code = reinterpret_cast<uintptr_t>(&demoMap);
    const kv::CrashModule* module = map->moduleFor(code);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::filesystem::path(module->path), std::filesystem::canonical("/proc/self/exe"));
    EXPECT_TRUE(map->isExecutable(code));
    EXPECT_LE(module->base, code);
    // The map object lives on the heap, which is mapped without execute permission.
    EXPECT_FALSE(map->isExecutable(reinterpret_cast<uintptr_t>(map.get())));
}

} // namespace

// The modules (program and shared libraries) mapped into this process, read
// from /proc/self/maps, for naming the code addresses of a crash report.
// Filled and searched inside a signal handler: fixed tables, no allocation,
// file reading with open/read only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

struct CrashModule {
    uintptr_t base = 0; // start of the module's first mapping (its load address)
    uintptr_t end = 0; // end of its last mapping
    bool hasCode = false; // one of its mappings may be executed (data files have none)
    char path[256] = {}; // full path, cut at 255 bytes
};

class ModuleMap {
public:
    static constexpr size_t kMaxModules = 512;
    static constexpr size_t kMaxRanges = 4096;

    void clear();

    // Reads /proc/self/maps anew. False when it cannot be read (the map is
    // then empty). Async-signal-safe.
    bool readOwnMaps();

    // Adds one line in the format of /proc/<pid>/maps ("start-end perms
    // offset dev inode path"), without its line break. Lines without a path
    // that begins with '/' add an anonymous range: it is not a module but
    // may hold code.
    void addMapsLine(const char* line, size_t length);

    // The module whose mappings contain the address, or null.
    const CrashModule* moduleFor(uintptr_t address) const;

    // True when the address lies in a mapping that may be executed.
    bool isExecutable(uintptr_t address) const;

    size_t moduleCount() const { return m_moduleCount; }
    const CrashModule& module(size_t index) const { return m_modules[index]; }

private:
    struct Range {
        uintptr_t start, end;
        int module; // index into m_modules, or -1
        bool executable;
    };
    const Range* rangeFor(uintptr_t address) const;

    CrashModule m_modules[kMaxModules];
    Range m_ranges[kMaxRanges];
    size_t m_moduleCount = 0;
    size_t m_rangeCount = 0;
};

} // namespace kv

/*
 * Builds two fixed tables from the kernel's list of mappings, one of modules and one of address
 * ranges, and looks addresses up in them. readOwnMaps empties both, reads the list in chunks and
 * hands it line by line to addMapsLine, which stores a range together with the index of its
 * module. Both public lookups go through rangeFor, so an address is judged by the exact range it
 * lies in, not by a module's base and end.
 */
#include "shell/crash/module_map.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kv {
namespace {

// Reads hex digits up to the first other character and leaves p there: "1f-" gives 0x1f with p on
// the dash. False when there is no digit at all.
bool parseHex(const char*& p, const char* end, uintptr_t& value)
{
    value = 0;
    const char* start = p;
    while (p < end) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value << 4 | static_cast<uintptr_t>(digit);
        ++p;
    }
    return p != start;
}

void skipSpaces(const char*& p, const char* end)
{
    while (p < end && *p == ' ')
        ++p;
}

void skipField(const char*& p, const char* end)
{
    while (p < end && *p != ' ')
        ++p;
    skipSpaces(p, end);
}

// b comes straight from the line and has no NUL. At most 255 characters are compared, so a path
// that was cut when stored still matches its full text on a later line. The last check rejects a
// stored path that is longer than b.
bool samePath(const char* a, const char* b, size_t bLength)
{
    size_t i = 0;
    for (; i < bLength && i < sizeof(CrashModule::path) - 1; ++i)
        if (a[i] != b[i])
            return false;
    return a[i] == '\0';
}

} // namespace

void ModuleMap::clear()
{
    m_moduleCount = 0;
    m_rangeCount = 0;
}

void ModuleMap::addMapsLine(const char* line, size_t length)
{
    const char* p = line;
    const char* end = line + length;
    uintptr_t start = 0, stop = 0, offset = 0;
    if (!parseHex(p, end, start) || p >= end || *p++ != '-' || !parseHex(p, end, stop) || stop <= start)
        return;
    skipSpaces(p, end);
    // Permissions look like "r-xp", so the third character tells whether the range may be
    // executed.
    const bool executable = end - p >= 3 && p[2] == 'x';
    skipField(p, end); // permissions
    if (!parseHex(p, end, offset))
        return;
    skipSpaces(p, end);
    skipField(p, end); // device
    skipField(p, end); // inode
    const char* path = p;
    const size_t pathLength = static_cast<size_t>(end - p);

    int module = -1;
    if (pathLength > 0 && path[0] == '/') {
        // A module's mappings follow each other; its first one has offset 0.
        CrashModule* last = m_moduleCount ? &m_modules[m_moduleCount - 1] : nullptr;
        // Mappings at 1000-2000 with offset 0 and 2000-5000 with offset 1000 become one module
        // from 1000 to 5000. An anonymous range in between does no harm, because it adds no module
        // and the last one stays the same.
        if (last && offset != 0 && samePath(last->path, path, pathLength)) {
            last->end = stop;
            module = static_cast<int>(m_moduleCount - 1);
        } else if (m_moduleCount < kMaxModules) {
            CrashModule& m = m_modules[m_moduleCount];
            m.base = start;
            m.end = stop;
            m.hasCode = false;
            size_t n = 0;
            for (; n < pathLength && n < sizeof(m.path) - 1; ++n)
                m.path[n] = path[n];
            m.path[n] = '\0';
            module = static_cast<int>(m_moduleCount++);
        }
    }
    if (module >= 0 && executable)
        m_modules[module].hasCode = true;
    // Stored even when module is -1: code in anonymous memory, or in a file the full module table
    // has no room for, still counts as executable.
    if (m_rangeCount < kMaxRanges)
        m_ranges[m_rangeCount++] = Range { start, stop, module, executable };
}

bool ModuleMap::readOwnMaps()
{
    clear();
    int fd;
    do
        fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    char chunk[4096];
    char line[1024];
    size_t lineLength = 0; // a longer line keeps its first bytes: the path is cut anyway
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // A chunk may end in the middle of a line; line and lineLength carry the beginning over to
        // the next read.
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                addMapsLine(line, lineLength);
                lineLength = 0;
            } else if (lineLength < sizeof line) {
                line[lineLength++] = chunk[i];
            }
        }
    }
    // The last line counts even without a line break.
    if (lineLength > 0)
        addMapsLine(line, lineLength);
    close(fd);
    return m_rangeCount > 0;
}

// The first match wins. The end is exclusive: address 2000 is not in 1000-2000.
const ModuleMap::Range* ModuleMap::rangeFor(uintptr_t address) const
{
    for (size_t i = 0; i < m_rangeCount; ++i)
        if (address >= m_ranges[i].start && address < m_ranges[i].end)
            return &m_ranges[i];
    return nullptr;
}

const CrashModule* ModuleMap::moduleFor(uintptr_t address) const
{
    const Range* range = rangeFor(address);
    return range && range->module >= 0 ? &m_modules[range->module] : nullptr;
}

bool ModuleMap::isExecutable(uintptr_t address) const
{
    const Range* range = rangeFor(address);
    return range && range->executable;
}

} // namespace kv

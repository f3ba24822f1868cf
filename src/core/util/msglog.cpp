#include "core/util/msglog.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>

namespace kv {

namespace {

constexpr size_t kMaxEntries = 511;
constexpr size_t kBufferSize = 1024;

struct Log {
    std::mutex lock;
    std::deque<std::string> entries; // front is the newest
};

Log& theLog()
{
    static Log log;
    return log;
}

} // namespace

std::string msglog_add(const char* format, ...)
{
    char buffer[kBufferSize];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    size_t length = n < 0 ? 0 : std::min<size_t>(size_t(n), kBufferSize - 1);
    if (size_t(n) >= kBufferSize) {
        // Cut at a character boundary.
        while (length > 0 && (uint8_t(buffer[length]) & 0xC0) == 0x80)
            --length;
    }
    std::string text(buffer, length);

    Log& log = theLog();
    std::lock_guard guard(log.lock);
    log.entries.push_front(text);
    if (log.entries.size() > kMaxEntries)
        log.entries.pop_back();
    return text;
}

bool msglog_write_file(const std::filesystem::path& path)
{
    Log& log = theLog();
    std::lock_guard guard(log.lock);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    for (auto it = log.entries.rbegin(); it != log.entries.rend(); ++it)
        out << *it;
    out.close();
    return bool(out);
}

void msglog_free()
{
    Log& log = theLog();
    std::lock_guard guard(log.lock);
    log.entries.clear();
}

size_t msglog_count()
{
    Log& log = theLog();
    std::lock_guard guard(log.lock);
    return log.entries.size();
}

std::string msglog_entry(size_t index)
{
    Log& log = theLog();
    std::lock_guard guard(log.lock);
    return index < log.entries.size() ? log.entries[index] : std::string();
}

} // namespace kv

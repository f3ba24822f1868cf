/*
 * Formats each message into a stack buffer and keeps it at the front of one process-wide deque,
 * whose mutex each msglog function holds while it touches the entries. Formatting is done before
 * the lock is taken, so it holds up no other thread. Writing the file walks the deque from the
 * back, where the oldest entry is.
 */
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
    // vsnprintf returns the full length even when it cut the text, and a negative number on
    // failure, which stores an empty entry.
    size_t length = n < 0 ? 0 : std::min<size_t>(size_t(n), kBufferSize - 1);
    if (n >= 0 && size_t(n) >= kBufferSize) {
        // Cut at a character boundary: drop a last character whose sequence
        // does not fit. (The byte at the cut is already the terminator.)
        size_t start = length;
        // With E2 82 as the last two bytes kept, start steps back over 82; the lead E2 needs 3
        // bytes, only 2 are there, and both are dropped.
        while (start > 0 && length - start < 3 && (uint8_t(buffer[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0) {
            const uint8_t lead = uint8_t(buffer[start - 1]);
            const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (length - (start - 1) < needed)
                length = start - 1;
        }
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
    for (auto it = log.entries.rbegin(); it != log.entries.rend(); ++it) {
        out << *it;
        if (it->empty() || it->back() != '\n')
            out << '\n';
    }
    // Closing flushes, so a write that fails only now still shows in the result.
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

// The message log: diagnostic lines from every subsystem, kept in memory while
// the program runs and written to "kelvo.log" in the data folder at exit. The
// log is never shown to the user.
//
// Holds the newest 511 entries; a full log drops its oldest entry when a new
// one arrives. Every function may be called from any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kv {

// Formats like printf into at most 1023 bytes (longer texts are cut, never
// inside a UTF-8 sequence) and stores the text as the newest entry. No line
// break is added. Returns the stored text.
std::string msglog_add(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the entries from the oldest to the newest, replacing the file: each
// as stored, on a line of its own (an entry that does not end its line gets
// a line end). False when it cannot be written.
bool msglog_write_file(const std::filesystem::path& path);

// Drops every entry.
void msglog_free();

// The number of entries (at most 511) and the entry at an index (0 = newest);
// an index past the count gives an empty text.
size_t msglog_count();
std::string msglog_entry(size_t index);

} // namespace kv

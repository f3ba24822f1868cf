// A byte string stored as a 32-bit length followed by the bytes, without a
// terminator (the colourful notes' skin name and some settings files).
#pragma once

#include <string>
#include <string_view>

namespace kv {

class Archive;

void WriteStdString(Archive& ar, std::string_view s);
// Throws ArchiveException when the length is negative or more bytes are
// claimed than remain.
std::string ReadStdString(Archive& ar);

} // namespace kv

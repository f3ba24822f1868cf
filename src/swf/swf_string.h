// SWF strings. Our text is UTF-8 in memory, which is what players read in
// movies of version 6 and later, so the bytes are written as they are.
#pragma once

#include <string_view>

namespace kv {

class SWFStream;

// Writes the bytes of text and, when terminate is set, a zero byte (an SWF
// STRING). A string cannot hold a zero byte: the text ends at its first one.
void WriteSWFString(SWFStream& stream, std::string_view text, bool terminate);

} // namespace kv

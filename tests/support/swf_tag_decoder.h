// Internals of the test SWF reader shared between its two source files.
#pragma once

#include "support/swf_reader.h"

#include <span>
#include <string>
#include <vector>

namespace kvtest {

// Reads records from `bytes` until an End tag or the end of the range.
// `base` is the offset of `bytes` in the file, for messages and SwfTag::offset;
// `depth` counts sprite nesting.
std::vector<SwfTag> readSwfTagList(std::span<const uint8_t> bytes, size_t base, uint8_t version, int depth,
    std::vector<std::string>& problems);

// Decodes one tag body; appends to `problems` what does not fit.
SwfTagBody decodeSwfTag(uint16_t code, std::span<const uint8_t> body, size_t offset, uint8_t version,
    int depth, std::vector<std::string>& problems);

// Inflates a zlib stream. False (with `error` set) on a broken stream or past
// `limit` output bytes.
bool inflateZlib(std::span<const uint8_t> in, size_t limit, std::vector<uint8_t>& out, std::string& error);

} // namespace kvtest

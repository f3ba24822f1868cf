/*
 * Writes text byte by byte up to its first zero byte; without one, find returns npos and substr
 * keeps the whole text.
 */
#include "swf/swf_string.h"

#include "swf/swf_stream.h"

namespace kv {

void WriteSWFString(SWFStream& stream, std::string_view text, bool terminate)
{
    text = text.substr(0, text.find('\0'));
    for (char c : text)
        stream.WriteByte(uint8_t(c));
    if (terminate)
        stream.WriteByte(0);
}

} // namespace kv

#include "platform/shown_name.h"

#include "platform/text_codec.h"

#include <cstdint>

namespace kv {

namespace {

bool opensOrClosesDirectionRun(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool turnsDirection(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || opensOrClosesDirectionRun(c);
}

void appendHex(std::string& text, uint32_t value, int digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text += kHex[(value >> shift) & 0xF];
}

// The text with each character that `escaped` picks as \uHHHH; with
// `bytesToo`, each control character and each byte that is no part of a
// character as \xHH.
template <typename Picks> std::string withEscapes(std::string_view text, Picks escaped, bool bytesToo)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = uint8_t(text[at]);
        const size_t length = utf8CharLength(text, at);
        size_t next = at;
        const char32_t character = length > 1 ? utf8Next(text, next) : byte;
        if (bytesToo && (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && length == 1))) {
            out += "\\x";
            appendHex(out, byte, 2);
        } else if (length > 1 && escaped(character)) {
            out += "\\u";
            appendHex(out, uint32_t(character), 4);
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

} // namespace

std::string ShownName(std::string_view name)
{
    return withEscapes(name, turnsDirection, true);
}

std::string WithDirectionRunsShown(std::string_view text)
{
    return withEscapes(text, opensOrClosesDirectionRun, false);
}

} // namespace kv

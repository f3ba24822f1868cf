#include "platform/shown_name.h"

#include "platform/text_codec.h"

#include <cstdint>

namespace kv {

namespace {

bool opensOrClosesDirectionRun(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Characters that draw nothing or break the line where they stand, so that a
// name holding them reads as another or is cut: the C1 controls, the line and
// paragraph separators, the format characters (which include every direction
// control) and the other characters that Unicode asks to be ignored when they
// cannot be drawn (fillers, variation selectors, the grapheme joiner...).
bool hidden(char32_t c)
{
    static constexpr struct {
        char32_t first, last;
    } kRanges[] = {
        { 0x0080, 0x009F }, // C1 controls
        { 0x00AD, 0x00AD }, // soft hyphen
        { 0x034F, 0x034F }, // combining grapheme joiner
        { 0x0600, 0x0605 }, // Arabic number signs
        { 0x061C, 0x061C }, // Arabic letter mark
        { 0x06DD, 0x06DD }, // Arabic end of ayah
        { 0x070F, 0x070F }, // Syriac abbreviation mark
        { 0x0890, 0x0891 }, // Arabic pound and piastre marks above
        { 0x08E2, 0x08E2 }, // Arabic disputed end of ayah
        { 0x115F, 0x1160 }, // Hangul fillers
        { 0x17B4, 0x17B5 }, // Khmer inherent vowels
        { 0x180B, 0x180F }, // Mongolian variation selectors, vowel separator
        { 0x200B, 0x200F }, // zero width space, non-joiner, joiner; direction marks
        { 0x2028, 0x202E }, // line and paragraph separators; direction embeddings
        { 0x2060, 0x206F }, // word joiner, invisible operators, direction isolates
        { 0x3164, 0x3164 }, // Hangul filler
        { 0xFE00, 0xFE0F }, // variation selectors
        { 0xFEFF, 0xFEFF }, // zero width no-break space (byte order mark)
        { 0xFFA0, 0xFFA0 }, // halfwidth Hangul filler
        { 0xFFF0, 0xFFFB }, // reserved ignorables, interlinear annotation
        { 0x110BD, 0x110BD }, // Kaithi number sign
        { 0x110CD, 0x110CD }, // Kaithi number sign above
        { 0x13430, 0x1343F }, // Egyptian hieroglyph format controls
        { 0x1BCA0, 0x1BCA3 }, // shorthand format controls
        { 0x1D173, 0x1D17A }, // musical symbol format controls
        { 0xE0000, 0xE0FFF }, // tags, variation selectors supplement
    };
    for (const auto& range : kRanges)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

void appendHex(std::string& text, uint32_t value, int digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text += kHex[(value >> shift) & 0xF];
}

// The text with each character that `escaped` picks as \uHHHH (\UHHHHHHHH
// beyond U+FFFF); with `bytesToo`, each control character and each byte
// that is no part of a character as \xHH.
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
            const bool wide = character > 0xFFFF;
            out += wide ? "\\U" : "\\u";
            appendHex(out, uint32_t(character), wide ? 8 : 4);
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
    return withEscapes(name, hidden, true);
}

std::string WithDirectionRunsShown(std::string_view text)
{
    return withEscapes(text, opensOrClosesDirectionRun, false);
}

} // namespace kv

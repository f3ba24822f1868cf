/*
 * Checks, reads and writes UTF-8, and converts Windows-1252 and UTF-16 text to it. validSequence
 * alone decides what counts as a character: isValidUtf8, utf8CharLength and utf8Next all ask it,
 * so they agree on where a character ends. Both converters write through appendUtf8. No state is
 * kept between calls.
 */
#include "platform/text_codec.h"

namespace kv {

namespace {

// Length of a valid UTF-8 sequence at p (at most n bytes available), 0 if invalid.
size_t validSequence(const unsigned char* p, size_t n)
{
    unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t len;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end of a text cut inside a
    // character.
    if (n < len)
        return 0;
    // Keeps the lead byte's payload bits: for E2 82 AC, 0xE2 & 0x0F is 2, and the two bytes after
    // it make 0x20AC.
    char32_t cp = c & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Below min the character was written longer than needed: C0 80 gives 0, under 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Indexed by byte minus 0x80; from 0xA0 on, the byte is already the code point.
const char16_t kCp1252High[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

} // namespace

// Does not check cp: a surrogate would come out as three bytes that validSequence refuses.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isValidUtf8(std::string_view bytes)
{
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t len = validSequence(p + i, bytes.size() - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char c : bytes) {
        if (c < 0x80)
            out += char(c);
        else if (c < 0xA0)
            appendUtf8(out, kCp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string decodeLegacyText(std::string_view bytes)
{
    // One invalid byte decides for the whole text: valid characters elsewhere in it are then read
    // byte by byte too.
    return isValidUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes);
}

std::string utf16ToUtf8(const uint16_t* units, size_t count)
{
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

size_t utf8CharLength(std::string_view text, size_t offset)
{
    if (offset >= text.size())
        return 1;
    size_t len
        = validSequence(reinterpret_cast<const unsigned char*>(text.data()) + offset, text.size() - offset);
    // Never 0, so a loop that adds the result moves on.
    return len ? len : 1;
}

char32_t utf8Next(std::string_view text, size_t& offset)
{
    if (offset >= text.size())
        return 0;
    auto p = reinterpret_cast<const unsigned char*>(text.data()) + offset;
    size_t len = validSequence(p, text.size() - offset);
    if (len == 0) {
        // Skips a single byte, so a valid character right after it is still found.
        ++offset;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? p[0] : (p[0] & (0x7F >> len));
    for (size_t i = 1; i < len; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    offset += len;
    return cp;
}

} // namespace kv

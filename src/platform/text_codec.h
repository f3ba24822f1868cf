// Text encodings. Strings are UTF-8 in memory and in the files we write; bytes
// that are not valid UTF-8 come from legacy Windows files and decode as
// Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

bool isValidUtf8(std::string_view bytes);

// Windows-1252 bytes to UTF-8. Bytes the code page leaves undefined map to the
// C1 control characters of the same value, as Windows does.
std::string windows1252ToUtf8(std::string_view bytes);

// UTF-8 stays as it is; anything else is taken as Windows-1252.
std::string decodeLegacyText(std::string_view bytes);

// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const uint16_t* units, size_t count);

// The length in bytes of the character that starts at offset; 1 for a byte
// that does not start a valid sequence and for the end of the text.
size_t utf8CharLength(std::string_view text, size_t offset);

// Decodes the character at offset (U+FFFD for an invalid sequence) and
// advances offset past it.
char32_t utf8Next(std::string_view text, size_t& offset);

void appendUtf8(std::string& out, char32_t cp);

} // namespace kv

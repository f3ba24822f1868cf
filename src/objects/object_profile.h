// Object defaults kept as profile values of the section "config", named by a
// kind's prefix and a suffix ("rect" + "_fcolor"). A kind's constructor reads
// its values with the base defaults as fallback; its Edit writes them back
// after the user confirms the dialog.
#pragma once

#include "platform/logfont.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The kinds' prefixes, in table order.
inline constexpr std::array<std::string_view, 7> kKindProfileNames { "rect", "line", "ellips", "dim", "text",
    "button", "edit" };

// The font suffixes in LOGFONT order; the last is the face name.
inline constexpr std::array<std::string_view, 14> kFontProfileSuffixes { "_fHeight", "_fWidth",
    "_fEscapement", "_fOrientation", "_fWeight", "_fItalic", "_fUnderline", "_fStrikeOut", "_fCharSet",
    "_fOutPrecision", "_fClipPrecision", "_fQuality", "_fPitchAndFamily", "_fName" };

int GetObjectProfileInt(std::string_view prefix, std::string_view suffix, int defaultValue);
void WriteObjectProfileInt(std::string_view prefix, std::string_view suffix, int value);
std::string GetObjectProfileString(std::string_view prefix, std::string_view suffix);
void WriteObjectProfileString(std::string_view prefix, std::string_view suffix, std::string_view value);

// The kind's default font. When neither a height nor a width was ever stored,
// a 12-point font of the translated face "Arial"; otherwise the stored
// fields, with "Arial" in place of a face name longer than 31 bytes.
LogFont LoadFontProfile(std::string_view prefix);
// Writes all fourteen values.
void SaveFontProfile(std::string_view prefix, const LogFont& font);

} // namespace kv

/*
 * Reads and writes the default settings of object kinds as entries of one profile section, each
 * named by joining a kind's prefix to a suffix. The integer and string functions are thin wrappers
 * that build the key, and the font functions spread a LogFont over fourteen such entries. Loading
 * and saving both address the entries by their position in kFontProfileSuffixes, so the order of
 * that table and of the field lists here must agree.
 */
#include "objects/object_profile.h"

#include "platform/app_services.h"
#include "platform/profile.h"

#include <string>

namespace kv {

namespace {

std::string Key(std::string_view prefix, std::string_view suffix)
{
    std::string key(prefix);
    key += suffix;
    return key;
}

LogFont DefaultFont()
{
    // The face name goes through translation in place, so a language can supply another default
    // font.
    std::string face = "Arial";
    appServices().TranslateString(face);
    return LogFont::pointFont(120, face);
}

} // namespace

int GetObjectProfileInt(std::string_view prefix, std::string_view suffix, int defaultValue)
{
    return profile().GetProfileInt(kProfileConfig, Key(prefix, suffix), defaultValue);
}

void WriteObjectProfileInt(std::string_view prefix, std::string_view suffix, int value)
{
    profile().WriteProfileInt(kProfileConfig, Key(prefix, suffix), value);
}

std::string GetObjectProfileString(std::string_view prefix, std::string_view suffix)
{
    // A missing entry reads as an empty string, the same as one stored empty.
    return profile().GetProfileString(kProfileConfig, Key(prefix, suffix), "");
}

void WriteObjectProfileString(std::string_view prefix, std::string_view suffix, std::string_view value)
{
    profile().WriteProfileString(kProfileConfig, Key(prefix, suffix), value);
}

LogFont LoadFontProfile(std::string_view prefix)
{
    const int height = GetObjectProfileInt(prefix, kFontProfileSuffixes[0], 0);
    const int width = GetObjectProfileInt(prefix, kFontProfileSuffixes[1], 0);
    // Both must be zero to get the default: height -16 with width 0 still loads the stored fields.
    if (height == 0 && width == 0)
        return DefaultFont();
    LogFont font;
    font.lfHeight = height;
    font.lfWidth = width;
    int32_t* const ints[] = { &font.lfEscapement, &font.lfOrientation, &font.lfWeight };
    for (size_t i = 0; i < 3; ++i)
        *ints[i] = GetObjectProfileInt(prefix, kFontProfileSuffixes[2 + i], 0);
    uint8_t* const bytes[] = { &font.lfItalic, &font.lfUnderline, &font.lfStrikeOut, &font.lfCharSet,
        &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality, &font.lfPitchAndFamily };
    // Entries 5 to 12 are byte fields; the cast keeps the low eight bits, so a stored 256 becomes
    // 0.
    for (size_t i = 0; i < 8; ++i)
        *bytes[i] = uint8_t(GetObjectProfileInt(prefix, kFontProfileSuffixes[5 + i], 0));
    std::string face
        = profile().GetProfileString(kProfileConfig, Key(prefix, kFontProfileSuffixes[13]), "Arial");
    // The size limit includes the terminating zero.
    if (face.size() > LogFont::kFaceNameSize - 1)
        face = "Arial";
    font.setFaceName(face);
    return font;
}

void SaveFontProfile(std::string_view prefix, const LogFont& font)
{
    // The first thirteen suffixes match this order; the face name follows separately as entry 13.
    const int32_t ints[] = { font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation,
        font.lfWeight, font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
        font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily };
    for (size_t i = 0; i < 13; ++i)
        WriteObjectProfileInt(prefix, kFontProfileSuffixes[i], ints[i]);
    profile().WriteProfileString(kProfileConfig, Key(prefix, kFontProfileSuffixes[13]), font.faceName());
}

} // namespace kv

// LogFont: the 60-byte font description stored in project files and object
// records, kept field by field so that a record read and written again is the
// same bytes, face-name padding included.
//
// Layout (little-endian): lfHeight, lfWidth, lfEscapement, lfOrientation,
// lfWeight as 4-byte signed integers; lfItalic, lfUnderline, lfStrikeOut,
// lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily as
// bytes; lfFaceName as 32 bytes, zero-terminated text followed by whatever
// bytes the writer left there.
//
// Sizes are pixels at 96 dpi: a negative lfHeight is the character (em)
// height, a positive one the cell height (ascent + descent), 0 the default.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {

class Archive;

struct LogFont {
    static constexpr size_t kRecordSize = 60;
    static constexpr size_t kFaceNameSize = 32;

    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    std::array<uint8_t, kFaceNameSize> lfFaceName {};

    // A font of the given point size in tenths of a point (120 = 12 pt) at
    // 96 dpi, as a character height: lfHeight = -round(tenths × 96 / 720).
    static LogFont pointFont(int tenthsOfPoint, std::string_view faceName);

    static LogFont fromBytes(std::span<const uint8_t, kRecordSize> bytes);
    std::array<uint8_t, kRecordSize> toBytes() const;

    // The record in the archive's direction; a short read throws ArchiveException.
    void serialize(Archive& ar);

    // The face name up to its terminator, decoded as legacy text when it is
    // not UTF-8.
    std::string faceName() const;
    // Stores at most 31 bytes (cut at a character boundary) and zero-fills
    // the rest of the field.
    void setFaceName(std::string_view name);

    friend bool operator==(const LogFont&, const LogFont&) = default;
};

} // namespace kv

/*
 * Converts the font record between its fields and its fixed 60-byte layout, and the face name
 * between text and its 32-byte field. Archives go through the same byte array in both directions,
 * so fromBytes and toBytes must agree on each offset: five integers at 0 to 19, eight single bytes
 * at 20 to 27, the name from 28.
 */
#include "platform/logfont.h"

#include "platform/archive.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

int32_t getInt32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, as a high byte shifted by 24 could
    // overflow a signed int. Shifting also makes the result independent of the machine's byte
    // order.
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

void putInt32(uint8_t* p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}

} // namespace

LogFont LogFont::pointFont(int tenthsOfPoint, std::string_view faceName)
{
    LogFont lf;
    // Rounded like a 96-dpi conversion of tenths of a point to pixels.
    const int64_t scaled = int64_t(tenthsOfPoint) * 96;
    // Half the divisor is added away from zero before the truncating division. For 11 pt, 110 × 96
    // = 10560, plus 360 is 10920, and dividing by 720 gives 15, so lfHeight becomes -15.
    const int32_t pixels = int32_t((scaled >= 0 ? scaled + 360 : scaled - 360) / 720);
    lf.lfHeight = -std::abs(pixels);
    lf.lfWeight = 400;
    lf.setFaceName(faceName);
    return lf;
}

LogFont LogFont::fromBytes(std::span<const uint8_t, kRecordSize> bytes)
{
    const uint8_t* p = bytes.data();
    LogFont lf;
    lf.lfHeight = getInt32(p);
    lf.lfWidth = getInt32(p + 4);
    lf.lfEscapement = getInt32(p + 8);
    lf.lfOrientation = getInt32(p + 12);
    lf.lfWeight = getInt32(p + 16);
    lf.lfItalic = p[20];
    lf.lfUnderline = p[21];
    lf.lfStrikeOut = p[22];
    lf.lfCharSet = p[23];
    lf.lfOutPrecision = p[24];
    lf.lfClipPrecision = p[25];
    lf.lfQuality = p[26];
    lf.lfPitchAndFamily = p[27];
    std::memcpy(lf.lfFaceName.data(), p + 28, kFaceNameSize);
    return lf;
}

std::array<uint8_t, LogFont::kRecordSize> LogFont::toBytes() const
{
    std::array<uint8_t, kRecordSize> out {};
    uint8_t* p = out.data();
    putInt32(p, lfHeight);
    putInt32(p + 4, lfWidth);
    putInt32(p + 8, lfEscapement);
    putInt32(p + 12, lfOrientation);
    putInt32(p + 16, lfWeight);
    p[20] = lfItalic;
    p[21] = lfUnderline;
    p[22] = lfStrikeOut;
    p[23] = lfCharSet;
    p[24] = lfOutPrecision;
    p[25] = lfClipPrecision;
    p[26] = lfQuality;
    p[27] = lfPitchAndFamily;
    std::memcpy(p + 28, lfFaceName.data(), kFaceNameSize);
    return out;
}

void LogFont::serialize(Archive& ar)
{
    if (ar.isStoring()) {
        const auto bytes = toBytes();
        ar.writeBytes(bytes.data(), bytes.size());
        return;
    }
    std::array<uint8_t, kRecordSize> bytes {};
    ar.readBytes(bytes.data(), bytes.size());
    *this = fromBytes(bytes);
}

std::string LogFont::faceName() const
{
    // A record read from bytes may hold no zero at all; the search then stops at the end of the
    // field and all 32 bytes count as the name.
    const auto end = std::find(lfFaceName.begin(), lfFaceName.end(), uint8_t(0));
    return decodeLegacyText(
        std::string_view(reinterpret_cast<const char*>(lfFaceName.data()), size_t(end - lfFaceName.begin())));
}

void LogFont::setFaceName(std::string_view name)
{
    size_t length = 0;
    while (length < name.size()) {
        const size_t next = length + utf8CharLength(name, length);
        // Stops before a character that would not fit whole, keeping the last byte for the
        // terminator: after 30 bytes, a two-byte character would reach 32, so the name ends at 30.
        if (next > kFaceNameSize - 1)
            break;
        length = next;
    }
    lfFaceName.fill(0);
    std::memcpy(lfFaceName.data(), name.data(), length);
}

} // namespace kv

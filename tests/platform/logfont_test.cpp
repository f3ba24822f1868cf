/*
 * Pins down the 60-byte LogFont record: its byte layout, the round trip through fromBytes, toBytes
 * and an Archive, how face names are cut and decoded, and how point sizes become heights.
 */
#include "platform/logfont.h"

#include "platform/archive.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

namespace kv {
namespace {

TEST(LogFont, RecordRoundTripKeepsEveryByte)
{
    // Every byte distinct, the face name with bytes after its terminator.
    std::array<uint8_t, 60> bytes {};
    // Gives 0x80 to 0xBB; the face name starts at byte 28 and is ended by the zero put at byte 30.
    std::iota(bytes.begin(), bytes.end(), uint8_t(0x80));
    bytes[28] = 'A';
    bytes[29] = 'r';
    bytes[30] = 0;
    const LogFont lf = LogFont::fromBytes(bytes);
    EXPECT_EQ(lf.toBytes(), bytes);
    EXPECT_EQ(lf.faceName(), "Ar");

    Archive out = Archive::forWriting();
    LogFont copy = lf;
    copy.serialize(out);
    const std::vector<uint8_t> written = out.takeBytes();
    ASSERT_EQ(written.size(), 60u);
    Archive in = Archive::forReading(written);
    LogFont back;
    back.serialize(in);
    EXPECT_EQ(back, lf);
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(LogFont, FieldsSitAtTheirOffsets)
{
    LogFont lf;
    lf.lfHeight = -16;
    lf.lfWidth = 7;
    lf.lfEscapement = 0x01020304;
    lf.lfOrientation = 0;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfUnderline = 2;
    lf.lfStrikeOut = 3;
    lf.lfCharSet = 4;
    lf.lfOutPrecision = 5;
    lf.lfClipPrecision = 6;
    lf.lfQuality = 7;
    lf.lfPitchAndFamily = 8;
    lf.setFaceName("Arial");
    const auto b = lf.toBytes();
    // Numbers are little-endian: -16 is F0 FF FF FF and 700, 0x2BC, is BC 02 00 00. Five of them
    // and eight single bytes put the name at offset 28.
    const std::array<uint8_t, 33> head = { 0xF0, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0xBC,
        0x02, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 'A', 'r', 'i', 'a', 'l' };
    EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
    EXPECT_TRUE(std::all_of(b.begin() + 33, b.end(), [](uint8_t v) { return v == 0; }));
}

TEST(LogFont, ShortRecordThrows)
{
    // One byte short of a whole record.
    const std::vector<uint8_t> bytes(59, 0);
    Archive in = Archive::forReading(bytes);
    LogFont lf;
    EXPECT_THROW(lf.serialize(in), ArchiveException);
}

TEST(LogFont, FaceNameIsCutToTheFieldAtACharacterBoundary)
{
    LogFont lf;
    lf.setFaceName(std::string(40, 'x'));
    EXPECT_EQ(lf.faceName(), std::string(31, 'x'));
    EXPECT_EQ(lf.lfFaceName[31], 0);
    // 30 ASCII bytes then a two-byte character that would not fit with its terminator.
    lf.setFaceName(std::string(30, 'y') + "\xC3\xA9");
    // With its terminator the name would need 33 bytes in a 32-byte field, so the whole character
    // goes, not half of it.
    EXPECT_EQ(lf.faceName(), std::string(30, 'y'));
    // Legacy bytes read as Windows-1252.
    lf.lfFaceName = {};
    lf.lfFaceName[0] = 0xE9;
    EXPECT_EQ(lf.faceName(), "\xC3\xA9");
}

TEST(LogFont, PointFontIsACharacterHeightAt96Dpi)
{
    // Sizes are in tenths of a point: 120 is 12 points, and 12 * 96 / 72 = 16. For 100 the 13.33
    // rounds to 13, for 80 the 10.67 to 11.
    EXPECT_EQ(LogFont::pointFont(120, "Arial").lfHeight, -16);
    EXPECT_EQ(LogFont::pointFont(100, "Arial").lfHeight, -13);
    EXPECT_EQ(LogFont::pointFont(80, "Arial").lfHeight, -11);
    EXPECT_EQ(LogFont::pointFont(120, "Arial").faceName(), "Arial");
}

} // namespace
} // namespace kv

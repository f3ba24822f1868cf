#include "platform/archive.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

std::vector<uint8_t> writeString(const std::string& s)
{
    Archive ar = Archive::forWriting();
    ar.writeString(s);
    return ar.takeBytes();
}

TEST(ArchiveString, PrefixLengthsAtEveryBoundary)
{
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    const Case cases[] = {
        { 0, { 0x00 } },
        { 254, { 0xFE } },
        { 255, { 0xFF, 0xFF, 0x00 } },
        { 0xFFFD, { 0xFF, 0xFD, 0xFF } },
        { 0xFFFE, { 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00 } },
        { 70000, { 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a');
        std::vector<uint8_t> bytes = writeString(text);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix);

        Archive in = Archive::forReading(bytes);
        EXPECT_EQ(in.readString(), text);
        EXPECT_EQ(in.remaining(), 0u);
    }
}

TEST(ArchiveString, WideMarkerReadsTwoByteCharacters)
{
    // 0xFF 0xFFFE marker, then length 3, then "Aé€" in UTF-16LE.
    const std::vector<uint8_t> bytes = { 0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20 };
    Archive in = Archive::forReading(bytes);
    EXPECT_EQ(in.readString(), "A\xC3\xA9\xE2\x82\xAC");
}

TEST(ArchiveString, LegacyBytesDecodeAsWindows1252)
{
    const std::vector<uint8_t> bytes = { 0x03, 'c', 0xE9, 0x80 };
    Archive in = Archive::forReading(bytes);
    EXPECT_EQ(in.readString(), "c\xC3\xA9\xE2\x82\xAC");
}

TEST(ArchiveString, TruncatedOrHugeLengthsThrow)
{
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        { 0x05, 'a', 'b' },
        { 0xFF, 0x10 },
        { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF },
        { 0xFF, 0xFE, 0xFF, 0x02, 0x41 },
    };
    for (const auto& bytes : bad) {
        Archive in = Archive::forReading(bytes);
        EXPECT_THROW(in.readString(), ArchiveException);
    }
}

TEST(Archive, ScalarsRoundTripLittleEndian)
{
    Archive out = Archive::forWriting();
    out.writeInt32(481569);
    out.writeInt16(-2);
    out.writeByte(7);
    out.writeDouble(1.5);
    out.writeRect({ 1, 2, 3, 4 });
    out.writeShortText("kv");
    std::vector<uint8_t> bytes = out.takeBytes();
    ASSERT_EQ(bytes.size(), 4u + 2 + 1 + 8 + 16 + 3);
    EXPECT_EQ(bytes[0], 0x21);
    EXPECT_EQ(bytes[1], 0x59);
    EXPECT_EQ(bytes[2], 0x07);
    EXPECT_EQ(bytes[3], 0x00);

    Archive in = Archive::forReading(bytes);
    EXPECT_EQ(in.readInt32(), 481569);
    EXPECT_EQ(in.readInt16(), -2);
    EXPECT_EQ(in.readByte(), 7);
    EXPECT_EQ(in.readDouble(), 1.5);
    EXPECT_EQ(in.readRect(), (Rect { 1, 2, 3, 4 }));
    uint64_t at = in.tell();
    EXPECT_EQ(in.readShortText(), "kv");
    in.seek(at);
    EXPECT_EQ(in.readShortText(), "kv");
    EXPECT_THROW(in.readByte(), ArchiveException);
}

TEST(Archive, FileReadingIsExactAfterSeek)
{
    kvtest::TempDir dir;
    auto path = dir / "archive.bin";
    {
        Archive out = Archive::forWriting(path);
        for (int i = 0; i < 5000; ++i)
            out.writeInt32(i);
        out.close();
    }
    Archive in = Archive::forReading(path);
    EXPECT_EQ(in.remaining(), 20000u);
    in.readInt32();
    uint64_t at = in.tell();
    EXPECT_EQ(at, 4u);
    for (int i = 1; i < 3000; ++i)
        ASSERT_EQ(in.readInt32(), i);
    in.seek(at);
    EXPECT_EQ(in.readInt32(), 1);
    EXPECT_THROW(in.readBlock(in.remaining() + 1), ArchiveException);
    in.seek(19996);
    EXPECT_EQ(in.readInt32(), 4999);
    EXPECT_THROW(in.readInt32(), ArchiveException);
}

TEST(Archive, MissingFileThrows)
{
    EXPECT_THROW(Archive::forReading(std::filesystem::path("/nonexistent/kv/file.kvr")), ArchiveException);
}

TEST(Archive, WriteToFullDeviceReportsFailure)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Many writes fail while writing; a few fail only when close() writes
    // what was buffered. Either way the error says why.
    for (int count : { 10000, 3 }) {
        SCOPED_TRACE(count);
        Archive out = Archive::forWriting(std::filesystem::path("/dev/full"));
        try {
            for (int i = 0; i < count; ++i)
                out.writeInt32(i);
            out.close();
            ADD_FAILURE() << "no exception";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), ArchiveException::Cause::WriteError);
            EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace kv

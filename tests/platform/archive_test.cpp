/*
 * Checks that Archive writes an exact byte format and reads it back, in memory, on files and on a
 * caller's stream. The string tests pin the length prefixes and the decoding of older text to
 * UTF-8. The file tests compare against the memory writer and move about with tell and seek, so
 * that buffering never shows in bytes or positions. The rest make sure that short data, missing
 * files and failed writes end in an ArchiveException, or in the stream's own error state. A writer
 * is finished by takeBytes in memory and by close on a file.
 */
#include "platform/archive.h"
#include "platform/atomic_file.h"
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
    // Lengths up to 254 take one byte. From 255 on, 0xFF leads in a 16-bit length, low byte first.
    // 0xFFFE in that place marks wide text, so a length of 0xFFFE already needs the 32-bit form,
    // behind 0xFF and 0xFFFF. 70000 is 0x11170, hence 70 11 01 00.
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
        // Prefix and text are all there is: no terminating zero is written.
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
    // The length counts characters, so 3 stands for six bytes. The result is UTF-8: E9 00 becomes
    // C3 A9, and AC 20 becomes E2 82 AC.
    Archive in = Archive::forReading(bytes);
    EXPECT_EQ(in.readString(), "A\xC3\xA9\xE2\x82\xAC");
}

TEST(ArchiveString, LegacyBytesDecodeAsWindows1252)
{
    // E9 80 isn't complete UTF-8, and 0x80 is the euro sign in Windows-1252 but a control
    // character in Latin-1, so the expected text fits this decoding alone.
    const std::vector<uint8_t> bytes = { 0x03, 'c', 0xE9, 0x80 };
    Archive in = Archive::forReading(bytes);
    EXPECT_EQ(in.readString(), "c\xC3\xA9\xE2\x82\xAC");
}

TEST(ArchiveString, TruncatedOrHugeLengthsThrow)
{
    // In turn: no prefix at all, five bytes promised and two present, a 16-bit length cut in half,
    // a 32-bit length of 0xFFFFFFFF with nothing behind it, and wide text of two characters with a
    // single byte.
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
    // The rectangle takes four 32-bit numbers, the short text one length byte and its two
    // characters. 481569 is 0x00075921, so the file starts with 21 59 07 00.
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
    // Reading past the end throws instead of giving a zero.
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
    // Reads on to byte 12000 before going back, so the seek has to drop whatever was read ahead.
    for (int i = 1; i < 3000; ++i)
        ASSERT_EQ(in.readInt32(), i);
    in.seek(at);
    EXPECT_EQ(in.readInt32(), 1);
    // One byte more than is left must throw, and the archive must still be usable for the seek
    // that follows.
    EXPECT_THROW(in.readBlock(in.remaining() + 1), ArchiveException);
    // 5000 numbers of 4 bytes end at 20000, so the last one, 4999, starts at 19996.
    in.seek(19996);
    EXPECT_EQ(in.readInt32(), 4999);
    EXPECT_THROW(in.readInt32(), ArchiveException);
}

// Fields and blocks of sizes around the file buffer's, so that reads and
// writes meet its edges in every way. The file gets the bytes the memory
// writer gives, and reading it back, also after seeks across the buffer's
// edges, gives them again.
TEST(Archive, FileBufferEdgesKeepBytesAndPositionsExact)
{
    constexpr size_t kBuf = Archive::kFileBufferSize;
    const std::vector<size_t> blockSizes
        = { 0, 1, 7, kBuf - 9, kBuf, 3, kBuf + 1, 2 * kBuf + 5, 100, kBuf - 1, 4096, 3 * kBuf };
    std::vector<std::vector<uint8_t>> blocks;
    for (size_t size : blockSizes) {
        std::vector<uint8_t>& b = blocks.emplace_back(size);
        // i * 31 repeats every 256 bytes, so data misplaced by a whole 4096 bytes would look right
        // without the i >> 12 part: in the first block, byte 0 is 7 and byte 4096 is 8. The
        // block's number makes blocks differ from one another.
        for (size_t i = 0; i < size; ++i)
            b[i] = uint8_t(i * 31 + blocks.size() * 7 + (i >> 12));
    }
    auto writeAll = [&](Archive& out, std::vector<uint64_t>& positions) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            positions.push_back(out.tell());
            out.writeInt32(int32_t(i));
            out.writeString("block " + std::to_string(i));
            out.writeBytes(blocks[i].data(), blocks[i].size());
        }
    };

    Archive memory = Archive::forWriting();
    std::vector<uint64_t> expectedPositions;
    writeAll(memory, expectedPositions);
    const std::vector<uint8_t> expected = memory.takeBytes();

    kvtest::TempDir dir;
    const auto path = dir / "blocks.bin";
    {
        Archive out = Archive::forWriting(path);
        std::vector<uint64_t> positions;
        writeAll(out, positions);
        // tell() has to count bytes still waiting in the buffer, or these positions would lag
        // behind the memory writer's.
        EXPECT_EQ(positions, expectedPositions);
        EXPECT_EQ(out.tell(), expected.size());
        out.close();
    }
    std::vector<uint8_t> onDisk;
    ASSERT_TRUE(ReadWholeFile(path, onDisk).ok);
    // The disk is compared before anything is read through Archive, so a mismatch further down
    // points to reading, not writing.
    ASSERT_TRUE(onDisk == expected) << onDisk.size() << " bytes written, " << expected.size() << " expected";

    Archive in = Archive::forReading(path);
    auto readRecord = [&](size_t i) {
        SCOPED_TRACE(i);
        // A failed ASSERT leaves only this lambda; the loops below go on with the next record.
        ASSERT_EQ(in.tell(), expectedPositions[i]);
        EXPECT_EQ(in.readInt32(), int32_t(i));
        EXPECT_EQ(in.readString(), "block " + std::to_string(i));
        // Blocks by readBlock, the others into the caller's memory.
        std::vector<uint8_t> b(blocks[i].size());
        if (i % 2 == 0)
            b = in.readBlock(b.size());
        else
            in.readBytes(b.data(), b.size());
        EXPECT_TRUE(b == blocks[i]);
    };
    for (size_t i = 0; i < blockSizes.size(); ++i)
        readRecord(i);
    EXPECT_EQ(in.remaining(), 0u);
    // Jumps back, forward and back to the start. After record 9 the archive already stands at
    // record 10, so that seek goes to the current position.
    for (size_t i : { size_t(4), size_t(2), size_t(9), size_t(10), size_t(0) }) {
        in.seek(expectedPositions[i]);
        readRecord(i);
    }
}

// A file cut short after it was opened ends the read with an error, not with
// a block of made-up bytes.
TEST(Archive, FileCutAfterOpeningThrowsAtItsNewEnd)
{
    kvtest::TempDir dir;
    const auto path = dir / "cut.bin";
    const std::vector<uint8_t> bytes(3 * Archive::kFileBufferSize, 0x5A);
    {
        Archive out = Archive::forWriting(path);
        out.writeBytes(bytes.data(), bytes.size());
        out.close();
    }
    // Once the large read starts at the very beginning, once after 10 bytes have been taken, when
    // part of the file may already be buffered.
    for (uint64_t first : { uint64_t(0), uint64_t(10) }) {
        SCOPED_TRACE(first);
        Archive in = Archive::forReading(path);
        // Cut after opening: the count asked for below still fits the length the file had then, so
        // the shortage shows up only in the read itself.
        std::filesystem::resize_file(path, bytes.size() / 2);
        (void)in.readBlock(first);
        EXPECT_THROW((void)in.readBlock(bytes.size() - first), ArchiveException);
        // Back to full length for the next round. The regrown half holds zeros, which doesn't
        // matter as no content is compared.
        std::filesystem::resize_file(path, bytes.size());
    }
}

TEST(Archive, MissingFileThrows)
{
    EXPECT_THROW(Archive::forReading(std::filesystem::path("/nonexistent/kv/file.kvr")), ArchiveException);
}

TEST(Archive, WriteToFullDeviceReportsFailure)
{
    // /dev/full is a Linux device that opens normally and fails writes with ENOSPC; systems
    // without it skip the test.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Many writes fail while writing; a few fail only when close() writes
    // what was buffered. Either way the error says why.
    for (int count : { 1000000, 10000, 3 }) {
        SCOPED_TRACE(count);
        // Declared outside the try, so its destructor runs after the failure was caught and must
        // not throw again.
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

// An archive on a caller's stream dropped without close() still hands over
// what it buffered, so the stream's owner sees the failure.
TEST(Archive, UnclosedStreamWriterLeavesItsFailureInTheStream)
{
    std::FILE* stream = std::fopen("/dev/full", "wb");
    if (!stream)
        GTEST_SKIP() << "no /dev/full";
    {
        // The inner block ends the archive while the stream stays open. The stream remains the
        // caller's, who checks and closes it below.
        Archive out = Archive::forWriting(stream);
        for (int i = 0; i < 3; ++i)
            out.writeInt32(i);
    }
    // The failure may already be marked in the stream or may come up only with this flush; either
    // one counts.
    EXPECT_TRUE(std::fflush(stream) != 0 || std::ferror(stream));
    std::fclose(stream);
}

} // namespace
} // namespace kv

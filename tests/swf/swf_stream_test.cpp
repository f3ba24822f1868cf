/*
 * Checks the byte and bit writer beneath the tags. Bits collect until a byte is full or flushed,
 * and bytes written in between straddle the boundary. Large blocks are held as references at their
 * position until ToBytes or WriteToFile puts the stream out; Size counts them, Bytes does not.
 */
#include "swf/swf_stream.h"

#include "support/temp_dir.h"
#include "swf/swf_error.h"
#include "swf_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

using namespace kv;
using kvtest::Hex;

TEST(SWFStream, BitFieldsPackMostSignificantFirst)
{
    SWFStream s;
    s.WriteBits(0xFFFFFFFF, 0);
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_TRUE(s.IsAligned());

    s.WriteBits(uint32_t(-1), 3); // SB[3] -1 is 111
    s.FlushBits();
    EXPECT_EQ(Hex(s), "E0");
    s.FlushBits(); // aligned: adds nothing
    EXPECT_EQ(s.Size(), 1u);

    // A byte written after 3 pending bits straddles two bytes.
    SWFStream straddle;
    // 101 and then 11111111 run together as 10111111 111, and the flush adds five zeros.
    straddle.WriteBits(0b101, 3);
    straddle.WriteByte(0xFF);
    straddle.FlushBits();
    EXPECT_EQ(Hex(straddle), "BF E0");

    SWFStream words;
    // WriteWord and WriteDWord put the low byte first, WriteBits the high bit first: 0x1234 comes
    // out as 34 12 and then as 12 34.
    words.WriteWord(0x1234);
    words.WriteBits(0x1234, 16);
    words.WriteDWord(0xA1B2C3D4);
    words.WriteBits(0x80000001u, 32);
    EXPECT_EQ(Hex(words), "34 12 12 34 D4 C3 B2 A1 80 00 00 01");
}

TEST(SWFStream, BitCountSizesSignedFields)
{
    struct Case {
        uint32_t value;
        int extra;
        int bits;
    };
    // The result is the significant bits plus extra: 4 is 100, so 4 with a sign bit. It is not
    // capped at 32, as 0x80000000 shows.
    for (const Case& c : { Case { 0, 1, 1 }, Case { 0, 0, 0 }, Case { 1, 1, 2 }, Case { 3, 1, 3 },
             Case { 4, 1, 4 }, Case { 7, 0, 3 }, Case { 11000, 1, 15 }, Case { 0x80000000u, 1, 33 } })
        EXPECT_EQ(BitCount(c.value, c.extra), c.bits) << c.value;
    EXPECT_EQ(MaxMagnitude(-4, 3, 0, 2), 4u);
    // The magnitude of INT32_MIN does not fit an int32_t, hence the unsigned result.
    EXPECT_EQ(MaxMagnitude(INT32_MIN, 0, 0, 0), 0x80000000u);
}

TEST(SWFStream, RecordHeadersShortAndLong)
{
    struct Case {
        uint16_t code;
        size_t bodyLength;
        const char* header;
    };
    // The header word is code << 6 | length: 12 and 62 give 0x033E. Length bits of 63 mean that a
    // 32-bit length follows, so a body of exactly 63 bytes already takes the long form.
    for (const Case& c : { Case { 1, 0, "40 00" }, Case { 0, 0, "00 00" }, Case { 12, 62, "3E 03" },
             Case { 12, 63, "3F 03 3F 00 00 00" }, Case { 26, 5, "85 06" } }) {
        SWFStream body;
        for (size_t i = 0; i < c.bodyLength; ++i)
            body.WriteByte(0xAA);
        SWFStream out;
        out.WriteTag(c.code, body.Size(), c.bodyLength ? &body : nullptr);
        std::vector<uint8_t> bytes = out.ToBytes();
        const std::string header = c.header;
        const size_t headerLength = (header.size() + 1) / 3;
        ASSERT_EQ(bytes.size(), headerLength + c.bodyLength) << c.header;
        EXPECT_EQ(Hex({ bytes.begin(), bytes.begin() + headerLength }), header);
    }
}

TEST(SWFStream, ExternalBlocksAreCountedAndEmittedInPlace)
{
    std::vector<uint8_t> block(5000);
    std::iota(block.begin(), block.end(), uint8_t(0));

    SWFStream inner;
    for (int i = 0; i < 4; ++i)
        inner.WriteByte(0x10 + i);
    // Four bytes before the block and one after pin its place: within out it must start at 5 + 4 =
    // 9.
    inner.AppendExternal(block.data(), uint32_t(block.size()));
    inner.WriteByte(0x20);

    SWFStream out;
    for (int i = 0; i < 5; ++i)
        out.WriteByte(0x01);
    out.Append(inner);
    EXPECT_EQ(inner.ExternalCount(), 0u) << "the reference moves, it is not shared";
    EXPECT_EQ(out.Size(), 10u + 5000u);
    EXPECT_EQ(out.Bytes().size(), 10u) << "the block is not copied into the byte vector";

    kvtest::TempDir dir;
    const auto path = dir / "out.bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    EXPECT_TRUE(out.WriteToFile(f));
    EXPECT_TRUE(out.WriteToFile(f)) << "a second write emits only the completed bytes";
    ASSERT_EQ(std::fclose(f), 0);

    std::vector<uint8_t> file = kvtest::ReadFileBytes(path);
    // The first write puts out 10 + 5000 bytes, the second just the ten from the byte vector.
    ASSERT_EQ(file.size(), 5010u + 10u);
    EXPECT_EQ(Hex({ file.begin(), file.begin() + 9 }), "01 01 01 01 01 10 11 12 13");
    EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + 9));
    EXPECT_EQ(file[5009], 0x20);
    EXPECT_EQ(Hex({ file.begin() + 5010, file.end() }), "01 01 01 01 01 10 11 12 13 20");
}

TEST(SWFStream, AppendWhileBitsArePendingStraddlesAndRefusesBlocks)
{
    SWFStream inner;
    inner.WriteByte(0xFF);
    SWFStream out;
    out.WriteBits(1, 1);
    out.Append(inner);
    out.FlushBits();
    EXPECT_EQ(Hex(out), "FF 80");

    uint8_t data[4] = {};
    SWFStream withBlock;
    withBlock.AppendExternal(data, 4);
    SWFStream unaligned;
    // A block is referenced as whole bytes and cannot be shifted by a pending bit, so Append
    // refuses it.
    unaligned.WriteBits(1, 1);
    EXPECT_THROW(unaligned.Append(withBlock), SWFError);
}

TEST(SWFStream, WriteToFullDeviceReportsFailure)
{
    // Writes to /dev/full fail for want of space. 64 KiB exceeds the usual stdio buffer, so the
    // error shows during WriteToFile and not first at fclose.
    std::vector<uint8_t> block(64 * 1024, 0x5A);
    SWFStream s;
    s.WriteByte(1);
    s.AppendExternal(block.data(), uint32_t(block.size()));
    std::FILE* f = std::fopen("/dev/full", "wb");
    ASSERT_TRUE(f);
    EXPECT_FALSE(s.WriteToFile(f));
    std::fclose(f);
}

/*
 * Checks how a play bar gets from its own movie file into an exported one. A table gives each
 * style its file name and the offsets of its body, the reader cuts that body out after checking
 * its records, and a command object pastes it into the tag stream unchanged. Since pasted bytes
 * are not counted as frames, separate objects that write nothing add the bar's frames to the
 * movie's count. The bar files used here are built in memory.
 */
#include "swf/swf_playbar_tags.h"

#include "support/same_bytes.h"
#include "support/swf_handmade.h"
#include "support/temp_dir.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_movie.h"
#include "swf/swf_stream.h"
#include "swf_bytes.h"

#include <gtest/gtest.h>

namespace {

using kvtest::Bytes;
using kvtest::concat;
using kvtest::swfTag;

const Bytes kShowFrame = swfTag(1);

// A bar file: the 21-byte header of a 640 x 32 movie and a SetBackgroundColor
// (26 bytes), the body, then the closing ShowFrame and End.
Bytes BarFile(const Bytes& body)
{
    const Bytes tags = concat({ swfTag(9, { 0, 0, 0 }), body, kShowFrame, swfTag(0) });
    // The frame count of 4 is the three frames of a proper body plus the closing one.
    return kvtest::swfMovie(tags, 4, 640, 32, 7);
}

// A body of `size` bytes: one filler tag, then three ShowFrames.
Bytes Body(size_t size)
{
    // Of the size, 6 bytes go to the three ShowFrames and 2 to the filler's record head. That head
    // stays at 2 bytes up to a payload of 62, so 70 is the largest size this sum holds for, and 8
    // the smallest before it wraps around.
    return concat({ swfTag(777, Bytes(size - 6 - 2, 0xAB)), kShowFrame, kShowFrame, kShowFrame });
}

TEST(PlaybarTable, StylesOneToThree)
{
    EXPECT_EQ(kv::GetPlaybarCount(), 3);
    struct Case {
        int style, height, firstFree, start, end;
        const char* file;
    };
    // Styles outside 1 to 3 give zeros and an empty name rather than an error. An end of -1 is no
    // offset into the file: the end then depends on the file's length.
    const Case cases[] = {
        { 0, 0, 0, 0, 0, "" },
        { 1, 32, 64, 26, -1, "playbar1.swf" },
        { 2, 32, 64, 26, -1, "playbar2.swf" },
        { 3, 30, 64, 26, -1, "playbar3.swf" },
        { 4, 0, 0, 0, 0, "" },
        { -1, 0, 0, 0, 0, "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv::GetPlaybarHeight(c.style), c.height) << c.style;
        EXPECT_EQ(kv::GetPlaybarFirstFreeId(c.style), c.firstFree) << c.style;
        EXPECT_EQ(kv::GetPlaybarBodyStart(c.style), c.start) << c.style;
        EXPECT_EQ(kv::GetPlaybarBodyEnd(c.style), c.end) << c.style;
        EXPECT_EQ(kv::GetPlaybarFileName(c.style), c.file) << c.style;
    }
}

TEST(ReadPlaybarBody, TakesTheBytesBetweenHeadAndTail)
{
    const Bytes file = BarFile(Body(70));
    ASSERT_EQ(file.size(), 100u);
    const auto body = kv::ReadPlaybarBody(file, 1);
    ASSERT_TRUE(body);
    // 26 + 70 = 96, which leaves out the 4 bytes of the closing ShowFrame and End.
    EXPECT_TRUE(kvtest::SameBytes(*body, Bytes(file.begin() + 26, file.begin() + 96)));
}

TEST(ReadPlaybarBody, RefusesWhatIsNotABar)
{
    const Bytes good = BarFile(Body(70));
    Bytes compressed = good;
    compressed[0] = 'C';
    Bytes cutRecord = good; // the filler claims more bytes than the body has
    // The filler's head is 7E C2, a length of 62. 7F makes it 63, the mark of a long record, so
    // the next four filler bytes are read as a huge length.
    cutRecord[26] = 0x7F;
    const Bytes twoFrames = BarFile(concat({ swfTag(777, Bytes(10, 1)), kShowFrame, kShowFrame }));
    const Bytes fourFrames = BarFile(concat({ kShowFrame, kShowFrame, kShowFrame, kShowFrame }));
    // The count of three ShowFrames is right here, so the End tag alone is the reason to refuse.
    const Bytes endInside = BarFile(concat({ kShowFrame, swfTag(0), kShowFrame, kShowFrame }));
    Bytes noTail = good;
    // Byte 96 is the 40 of the closing ShowFrame; with 00 the record reads as an End.
    noTail[96] = 0x00; // the last ShowFrame is gone
    const Bytes longHead = kvtest::swfMovie( // header + 6-byte tag: the body would start inside it
        concat({ swfTag(9, { 0, 0, 0, 0 }), Body(70), kShowFrame, swfTag(0) }), 4, 640, 32, 7);
    struct Case {
        const char* what;
        Bytes file;
        int style;
    };
    // The 30-byte file has room for the 26-byte head and a 4-byte tail, but for no body between
    // them.
    const Case cases[] = {
        { "no style", good, 0 },
        { "style 4", good, 4 },
        { "compressed", compressed, 1 },
        { "30 bytes", Bytes(good.begin(), good.begin() + 30), 1 },
        { "empty", {}, 1 },
        { "record past the body", cutRecord, 1 },
        { "two frames", twoFrames, 2 },
        { "four frames", fourFrames, 2 },
        { "End inside", endInside, 3 },
        { "no closing ShowFrame", noTail, 3 },
        { "head of 27 bytes", longHead, 1 },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(kv::ReadPlaybarBody(c.file, c.style)) << c.what;
}

TEST(LoadPlaybarBody, ReadsTheStylesFile)
{
    kvtest::TempDir dir;
    kvtest::writeBytes(dir.path() / "playbar2.swf", BarFile(Body(70)));
    EXPECT_TRUE(kv::LoadPlaybarBody(dir.path(), 2));
    EXPECT_FALSE(kv::LoadPlaybarBody(dir.path(), 1)) << "missing file";
    EXPECT_FALSE(kv::LoadPlaybarBody(dir.path(), 0));
}

TEST(FCommand, ReservesTheBarsIdsAndPastesItsBody)
{
    kv::ResetCharacterIds();
    const Bytes body = Body(70);
    kv::FCommand command(640, 480, 1, body);
    // After a reset the first id would be 1, so constructing the command has set aside 1 to 256
    // for the characters inside the body. The movie's own definitions then cannot clash with them.
    EXPECT_EQ(kv::NextCharacterId(), 257);
    EXPECT_EQ(command.CharacterId(), 0);
    EXPECT_EQ(command.TagCode(), kv::kPseudoTagCode);
    EXPECT_FALSE(command.IsShowFrame());
    kv::SWFStream out;
    command.Write(out);
    EXPECT_TRUE(kvtest::SameBytes(out.ToBytes(), body)) << "no record header of its own";
    kv::ResetCharacterIds();
}

TEST(FNull3ShowFrame, CountsAFrameAndWritesNothing)
{
    kv::SWFMovie movie;
    movie.AddTag(std::make_unique<kv::FNull3ShowFrame>());
    movie.AddTag(std::make_unique<kv::FNull3ShowFrame>());
    movie.AddTag(std::make_unique<kv::FCTShowFrame>());
    // Each of these objects counts as one frame, so two of them and a real ShowFrame make 3.
    EXPECT_EQ(movie.FrameCount(), 3u);
    kv::SWFStream tags;
    movie.WriteTags(tags);
    // The 2 bytes are the real ShowFrame; WriteTags adds no End.
    EXPECT_EQ(kvtest::Hex(tags.ToBytes()), "40 00");
}

TEST(FFragment, WritesItsBlockAsItIs)
{
    const uint8_t block[] = { 1, 2, 3, 0xFF };
    kv::FFragment fragment(block, 4);
    kv::SWFStream out;
    // A byte already in the stream shows that the block is appended after it, with no record head
    // between.
    out.WriteByte(9);
    fragment.Write(out);
    EXPECT_EQ(kvtest::Hex(out.ToBytes()), "09 01 02 03 FF");
}

} // namespace

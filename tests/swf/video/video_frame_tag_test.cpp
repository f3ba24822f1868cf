/*
 * Builds video frame tags, writes them out as hex text and compares the bytes, so a change of
 * field order, byte order or nibble packing shows up as a different string. The tests go from the
 * bare header to the blocks behind it and then to the limits of the fields, where the constructor
 * and AddBlock have to throw SWFError.
 */
#include "swf/video/video_frame_tag.h"

#include "../swf_bytes.h"
#include "swf/swf_error.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kv;
using kvtest::TagHex;

TEST(VideoFrameTag, HeaderBytes)
{
    struct Case {
        const char* name;
        uint16_t frameNumber;
        bool keyFlag;
        int blockWidth, blockHeight, imageWidth, imageHeight;
        const char* bytes;
    };
    // Record header, stream id 7, frame number, frame type and codec, then
    // block width / 16 - 1 in 4 bits, image width in 12, the same for heights.
    const Case cases[] = {
        { "first frame is a key frame", 0, false, 32, 32, 640, 480, "49 0F 07 00 00 00 13 12 80 11 E0" },
        { "inter frame", 5, false, 32, 32, 640, 480, "49 0F 07 00 05 00 23 12 80 11 E0" },
        { "flagged key frame", 601, true, 32, 32, 640, 480, "49 0F 07 00 59 02 13 12 80 11 E0" },
        { "partial blocks", 1, false, 32, 32, 100, 70, "49 0F 07 00 01 00 23 10 64 10 46" },
        { "largest grid", 2, false, 256, 16, 4095, 1, "49 0F 07 00 02 00 23 FF FF 00 01" },
    };
    for (const Case& c : cases) {
        FDTVideoFrame frame(7, c.frameNumber, c.blockWidth, c.blockHeight, c.imageWidth, c.imageHeight);
        // Frame 0 comes out as a key frame (13) although its flag is false; a later frame needs
        // the flag, as 601 does, or it is written as an inter frame (23).
        frame.SetKeyFrame(c.keyFlag);
        EXPECT_EQ(TagHex(frame), c.bytes) << c.name;
        EXPECT_EQ(frame.CharacterId(), 7) << "a frame answers with its stream's id";
        EXPECT_EQ(frame.TagCode(), 61);
    }
}

TEST(VideoFrameTag, BlockSizesAreBigEndianAndEmptyBlocksHaveNoData)
{
    // A 64 x 32 image in 32 x 32 blocks has two blocks. The tag length is 9 header bytes, 2 + 3
    // for the first block and 2 + 0 for the second: 16.
    FDTVideoFrame frame(1, 3, 32, 32, 64, 32);
    frame.AddBlock(std::vector<uint8_t> { 0xAA, 0xBB, 0xCC });
    frame.AddBlock({});
    EXPECT_EQ(TagHex(frame), "50 0F 01 00 03 00 23 10 40 10 20 00 03 AA BB CC 00 00");

    // 9 + 2 + 258 = 269 bytes (0D 01 00 00), more than the 62 a short record header can state.
    FDTVideoFrame large(1, 3, 256, 256, 256, 256);
    large.AddBlock(std::vector<uint8_t>(0x0102, 0x5A));
    // The long record header, then the size 01 02 after the 9 bytes of frame header.
    const std::string head = "7F 0F 0D 01 00 00 01 00 03 00 23 F1 00 F1 00 01 02";
    EXPECT_EQ(TagHex(large).substr(0, head.size()), head);
}

TEST(VideoFrameTag, RefusesWhatTheFieldsCannotHold)
{
    struct Case {
        int blockWidth, blockHeight, imageWidth, imageHeight;
    };
    const Case cases[] = {
        { 8, 32, 64, 64 }, // block narrower than 16
        { 32, 24, 64, 64 }, // not a multiple of 16
        { 272, 32, 64, 64 }, // wider than 256
        { 32, 0, 64, 64 },
        { 32, 32, 4096, 64 }, // wider than 12 bits
        { 32, 32, 64, 0 },
        { 32, 32, -1, 64 },
    };
    for (const Case& c : cases)
        EXPECT_THROW(FDTVideoFrame(1, 0, c.blockWidth, c.blockHeight, c.imageWidth, c.imageHeight), SWFError)
            << c.blockWidth << " " << c.blockHeight << " " << c.imageWidth << " " << c.imageHeight;

    FDTVideoFrame frame(1, 0, 256, 256, 256, 256);
    EXPECT_NO_THROW(frame.AddBlock(std::vector<uint8_t>(0xFFFF)));
    EXPECT_THROW(frame.AddBlock(std::vector<uint8_t>(0x10000)), SWFError);
    // A refused block must leave the list as it was.
    EXPECT_EQ(frame.Blocks().size(), 1u);
}

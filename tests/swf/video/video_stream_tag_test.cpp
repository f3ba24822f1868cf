/*
 * Writes one video stream tag before and after changing its frame count and size, and compares the
 * bytes each time.
 */
#include "swf/video/video_stream_tag.h"

#include "../swf_bytes.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::TagHex;

TEST(VideoStreamTag, BytesCarryTheCountAtWritingTime)
{
    // Ids come from a shared counter; restarting it makes this stream's id 1.
    ResetCharacterIds();
    FDTVideoStream stream(0, 640, 480);
    EXPECT_EQ(stream.CharacterId(), 1);
    // id, frame count, width, height, flags (smoothing, deblocking off), codec 3
    EXPECT_EQ(TagHex(stream), "0A 0F 01 00 00 00 80 02 E0 01 05 03");
    stream.SetFrameCount(601);
    stream.SetSize(100, 70);
    EXPECT_EQ(TagHex(stream), "0A 0F 01 00 59 02 64 00 46 00 05 03");
    ResetCharacterIds();
}

#include "swf/sound/mp3_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

// One whole frame with this header and zero bytes after it.
Bytes frame(uint8_t b1, uint8_t b2, uint8_t b3)
{
    Bytes h = { 0xFF, b1, b2, b3 };
    auto header = ParseMp3FrameHeader(h, 0);
    h.resize(header ? header->length : 4, 0);
    return h;
}

TEST(Mp3Frames, HeaderFieldsAndRefusedHeaders)
{
    struct Case {
        Bytes header;
        bool valid;
        int version = 0, kbps = 0, rate = 0, samples = 0;
        size_t length = 0;
        int mode = 0;
    } cases[] = {
        // MPEG-1, 128 kbit/s, 44100 Hz, joint stereo: 144 * 128000 / 44100.
        { { 0xFF, 0xFB, 0x90, 0x40 }, true, 3, 128, 44100, 1152, 417, 1 },
        // The same with the padding bit.
        { { 0xFF, 0xFB, 0x92, 0x40 }, true, 3, 128, 44100, 1152, 418, 1 },
        // MPEG-2.5, 16 kbit/s, 11025 Hz, mono: 72 * 16000 / 11025.
        { { 0xFF, 0xE3, 0x20, 0xC0 }, true, 0, 16, 11025, 576, 104, 3 },
        // MPEG-2, 64 kbit/s, 22050 Hz, stereo.
        { { 0xFF, 0xF3, 0x80, 0x00 }, true, 2, 64, 22050, 576, 208, 0 },
        { { 0xFF, 0xFB, 0x00, 0x40 }, false }, // free format
        { { 0xFF, 0xFB, 0xF0, 0x40 }, false }, // bit-rate index 15
        { { 0xFF, 0xFB, 0x9C, 0x40 }, false }, // sample-rate index 3
        { { 0xFF, 0xEB, 0x90, 0x40 }, false }, // reserved version
        { { 0xFF, 0xFD, 0x90, 0x40 }, false }, // layer II
        { { 0xFF, 0x1B, 0x90, 0x40 }, false }, // no sync
        { { 0xFF, 0xFB, 0x90 }, false }, // cut off
    };
    for (const Case& c : cases) {
        auto h = ParseMp3FrameHeader(c.header, 0);
        ASSERT_EQ(h.has_value(), c.valid);
        if (!h)
            continue;
        EXPECT_EQ(h->versionBits, c.version);
        EXPECT_EQ(h->bitrateKbps, c.kbps);
        EXPECT_EQ(h->sampleRate, c.rate);
        EXPECT_EQ(h->samples, c.samples);
        EXPECT_EQ(h->length, c.length);
        EXPECT_EQ(h->channelMode, c.mode);
    }
}

TEST(Mp3Frames, ScanSkipsId3v2AndStopsAtTheFirstNonFrame)
{
    Bytes f = frame(0xFB, 0x90, 0x40);
    Bytes file = { 'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0 }; // 128-byte tag
    file.resize(10 + 128, 0);
    for (int i = 0; i < 3; ++i)
        file.insert(file.end(), f.begin(), f.end());
    Bytes v1 = { 'T', 'A', 'G' };
    v1.resize(128, ' ');
    file.insert(file.end(), v1.begin(), v1.end());

    auto scan = ScanMp3Frames(file);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->firstOffset, 138u);
    EXPECT_EQ(scan->frameCount, 3u);
    EXPECT_EQ(scan->sampleCount, 3u * 1152);
    EXPECT_EQ(scan->endOffset, 138u + 3 * 417);

    // A frame cut off at the end is not counted.
    Bytes cut(file.begin() + 138, file.begin() + 138 + 2 * 417 + 100);
    EXPECT_EQ(ScanMp3Frames(cut)->frameCount, 2u);

    // A tag that claims more than the file, or no frame at the start: nothing.
    Bytes bigTag = { 'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F };
    EXPECT_FALSE(ScanMp3Frames(bigTag));
    EXPECT_FALSE(ScanMp3Frames(Bytes { 'R', 'I', 'F', 'F', 0, 0, 0, 0 }));
    EXPECT_FALSE(ScanMp3Frames(Bytes {}));
}

} // namespace
} // namespace kv

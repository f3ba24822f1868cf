/*
 * Checks how a run of MP3 frames is cut into 100 ms stream blocks and how those blocks reach a
 * movie. The first two tests read the blocks straight from the object and compare sample counts,
 * seek values and bytes with sums done in the test. The third puts one block in each movie frame,
 * writes the movie and reads the tags back. The last one feeds in data without MP3 frames and
 * expects an exception.
 */
#include "swf/hf/hf_sound_stream.h"

#include "hf_sound_test_frames.h"
#include "support/swf_handmade.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kvtest::Bytes;

namespace {

// Reads a little-endian word, the byte order of the two fields in front of a block's MP3 data. The
// caller makes sure that at + 1 is inside the vector.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

} // namespace

TEST(HFStreamSound, BlocksOfTheElevenKilohertzExample)
{
    // 576-sample frames against 1102 samples per 100 ms: one frame, then two
    // frames with 526 samples to skip, then two with 476.
    HFStreamSound sound(1, true, false, kvtest::mp3Frames(kvtest::kMp3At11k, 6));
    // 11025 Hz gives 1102.5 samples per 100 ms; the half sample is dropped.
    EXPECT_EQ(sound.SamplesPerBlock(), 1102);
    const auto& blocks = sound.Blocks();
    ASSERT_EQ(blocks.size(), 4u);
    // The last row follows the same sum: three blocks hold 5 frames or 2880 samples, the fourth
    // mark is at 3 * 1102 = 3306, so 426 samples are skipped. The frames add up to the 6 passed
    // in.
    struct Expect {
        size_t frames;
        uint16_t samples, seek;
    } expect[] = { { 1, 576, 0 }, { 2, 1152, 526 }, { 2, 1152, 476 }, { 1, 576, 426 } };
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        // Four bytes for sample count and seek, then whole frames of 104 bytes.
        EXPECT_EQ(blocks[i].data->size(), 4 + expect[i].frames * 104);
        EXPECT_EQ(blocks[i].sampleCount, expect[i].samples);
        EXPECT_EQ(blocks[i].seek, expect[i].seek);
        EXPECT_EQ(Le16(*blocks[i].data, 0), expect[i].samples);
        EXPECT_EQ(Le16(*blocks[i].data, 2), expect[i].seek);
        EXPECT_EQ(blocks[i].timeMs, 100 * i);
    }
}

// Whatever the rate and length: every frame lands in exactly one block, in
// order; each block starts within one frame of its 100 ms mark, and its seek
// is the distance from its first sample to that mark.
TEST(HFStreamSound, BlocksKeepEveryFrameAndStayOnTheHundredMillisecondGrid)
{
    // At 44.1 kHz, for example, the second mark is at 4410, so the second block has to start at 3
    // * 1152 = 3456 with a seek of 954.
    struct Case {
        kvtest::Mp3Kind kind;
        int frames;
        uint16_t perBlock, frameSamples;
    } cases[] = {
        { kvtest::kMp3At11k, 1, 1102, 576 },
        { kvtest::kMp3At11k, 200, 1102, 576 },
        { kvtest::kMp3At22k, 157, 2205, 576 },
        { kvtest::kMp3At44k, 90, 4410, 1152 },
        { kvtest::kMp3At8k, 77, 800, 576 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind.b2) << " x" << c.frames);
        const Bytes frames = kvtest::mp3Frames(c.kind, c.frames);
        HFStreamSound sound(1, true, false, frames);
        EXPECT_EQ(sound.SamplesPerBlock(), c.perBlock);

        Bytes joined;
        uint64_t before = 0; // samples of the earlier blocks
        const auto& blocks = sound.Blocks();
        for (size_t k = 0; k < blocks.size(); ++k) {
            const auto& data = *blocks[k].data;
            joined.insert(joined.end(), data.begin() + 4, data.end());
            const uint64_t mark = k * uint64_t(c.perBlock);
            // Has to stop the test here: both values are unsigned, so a block starting after its
            // mark would make the differences below wrap to huge numbers.
            ASSERT_LE(before, mark) << k;
            EXPECT_LT(mark - before, c.frameSamples) << k;
            EXPECT_EQ(blocks[k].seek, mark - before) << k;
            EXPECT_EQ(blocks[k].sampleCount % c.frameSamples, 0) << k;
            before += blocks[k].sampleCount;
        }
        EXPECT_EQ(joined, frames);
        EXPECT_EQ(before, uint64_t(c.frames) * c.frameSamples);
    }
}

TEST(HFStreamSound, EachBlockInItsOwnFrameAfterOneHead)
{
    kvtest::TempDir dir;
    ResetCharacterIds();
    HFStage stage;
    stage.rate = 10;
    const uint32_t start = 3;
    size_t blockCount = 0;
    {
        // The object goes before the movie is written: the tags keep the blocks.
        HFStreamSound sound(2, true, false, kvtest::mp3Frames(kvtest::kMp3At22k, 40));
        // Kept outside the scope because the checks after it still need the count when the sound
        // is gone.
        blockCount = sound.Blocks().size();
        for (size_t i = 0; i < blockCount; ++i) {
            // Selects the block that the next AddObject puts into a frame, so it has to come first
            // in each round.
            sound.SetCurrentBlock(i);
            // At 10 frames per second a frame lasts 100 ms, so timeMs / 100 is the block's frame
            // counted from the start frame.
            stage.GetFrame(start + sound.Blocks()[i].timeMs / 100).AddObject(sound);
        }
        EXPECT_THROW(sound.SetCurrentBlock(blockCount), SWFError);
    }
    ASSERT_TRUE(stage.WriteMovie(dir / "s.swf"));
    const kvtest::SwfFile swf = kvtest::readSwfFile((dir / "s.swf").string());
    ASSERT_TRUE(swf.ok()) << swf.problems.front();

    const auto frames = swf.frames();
    // Frames 0 to 2 exist but stay empty; the blocks fill one frame each from frame 3 on.
    ASSERT_EQ(frames.size(), start + blockCount);
    for (size_t f = 0; f < frames.size(); ++f) {
        std::vector<uint16_t> codes;
        for (const kvtest::SwfTag* tag : frames[f])
            codes.push_back(tag->code);
        using namespace kvtest::swfcode;
        if (f < start)
            EXPECT_TRUE(codes.empty()) << f;
        else if (f == start)
            EXPECT_EQ(codes, (std::vector<uint16_t> { SoundStreamHead, SoundStreamBlock }));
        else
            EXPECT_EQ(codes, (std::vector<uint16_t> { SoundStreamBlock })) << f;
    }
    const auto* head = frames[start][0]->as<kvtest::SwfStreamHead>();
    ASSERT_TRUE(head);
    // Samples per block at 22050 Hz, not the length of the whole sound.
    EXPECT_EQ(head->sampleCount, 2205);
    EXPECT_EQ(head->format, 2);
    EXPECT_EQ(head->rate, 2);
    EXPECT_EQ(head->playbackRate, 1); // playback byte 6: 11 kHz, 16-bit, mono
    EXPECT_EQ(swf.all<kvtest::SwfStreamBlock>().size(), blockCount);
}

TEST(HFStreamSound, RefusesDataThatIsNotMp3)
{
    // A run of 0x41 has no 0xFF byte, with which an MP3 frame header must begin.
    EXPECT_THROW(HFStreamSound(1, true, false, Bytes(500, 0x41)), SWFError);
    EXPECT_THROW(HFStreamSound(1, true, false, Bytes {}), SWFError);
}

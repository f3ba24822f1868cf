// Event and streamed sounds made from WAVE files by sox and the MP3 encoder,
// decoded back out of the movie by ffmpeg.
#include "support/sound_checks.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_sound.h"
#include "swf/hf/hf_sound_stream.h"
#include "swf/hf/hf_stage.h"
#include "swf/sound/lame_driver.h"
#include "swf/sound/mp3_frames.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <string>

using namespace kv;
namespace fs = std::filesystem;

namespace {

struct Source {
    int rate;
    std::vector<std::string> lameOptions;
    uint8_t rateCode; // of the MP3 the options give
};

class HFSoundReadBack : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override
    {
        ResetCharacterIds();
        kvtest::makeToneWav(wav, GetParam().rate, 1, 16, 1.37);
        std::vector<std::string> args = { "lame" };
        args.insert(args.end(), GetParam().lameOptions.begin(), GetParam().lameOptions.end());
        args.insert(args.end(), { wav.string(), mp3.string() });
        RunLame(args);
        mp3Bytes = kvtest::readFileBytes(mp3);
        auto scan = ScanMp3Frames(mp3Bytes);
        ASSERT_TRUE(scan);
        sampleCount = uint32_t(scan->sampleCount);
        mp3Rate = scan->first.sampleRate;
    }

    // The movie's sound decodes to every MP3 frame, and past the decoder
    // chain's fixed delay to the source's length. Without an information
    // frame (the encoder writes none) a decoder keeps the encoder's delay of
    // 576 samples and its own of 529: at 11025 Hz those alone are 100 ms. The
    // padding of the last frame stays, under one frame.
    void ExpectSameDuration(const fs::path& swf)
    {
        const double source = kvtest::soxiValue("-D", wav);
        const double decoded = kvtest::ffmpegDecodedSeconds(swf);
        EXPECT_NEAR(decoded, kvtest::ffmpegDecodedSeconds(mp3), 0.001);
        EXPECT_NEAR(decoded - (576 + 529) / double(mp3Rate), source, 0.1);
    }

    kvtest::TempDir dir;
    fs::path wav = dir / "in.wav", mp3 = dir / "in.mp3";
    std::vector<uint8_t> mp3Bytes;
    uint32_t sampleCount = 0;
    int mp3Rate = 0;
};

} // namespace

TEST_P(HFSoundReadBack, EventSound)
{
    HFStage stage;
    stage.rate = 10;
    HFSound sound(GetParam().rateCode, true, false, sampleCount, mp3Bytes);
    stage.GetFrame(0).AddObject(sound);
    stage.GetFrame(15);
    const fs::path swf = dir / "event.swf";
    ASSERT_TRUE(stage.WriteMovie(swf));
    ExpectSameDuration(swf);
}

TEST_P(HFSoundReadBack, StreamedSound)
{
    HFStage stage;
    stage.rate = 10;
    const uint32_t start = 2;
    HFStreamSound sound(GetParam().rateCode, true, false, mp3Bytes);
    const auto& blocks = sound.Blocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        sound.SetCurrentBlock(i);
        stage.GetFrame(start + blocks[i].timeMs / 100).AddObject(sound);
    }
    const fs::path swf = dir / "stream.swf";
    ASSERT_TRUE(stage.WriteMovie(swf));
    const kvtest::SwfFile file = kvtest::readSwfFile(swf.string());
    ASSERT_TRUE(file.ok()) << file.problems.front();
    // Block i in frame start + i: 100 ms per frame at 10 frames per second.
    const auto frames = file.frames();
    ASSERT_EQ(frames.size(), start + blocks.size());
    for (size_t f = start; f < frames.size(); ++f) {
        size_t count = 0;
        for (const kvtest::SwfTag* tag : frames[f])
            count += tag->code == kvtest::swfcode::SoundStreamBlock;
        EXPECT_EQ(count, 1u) << f;
    }
    const auto heads = file.all<kvtest::SwfStreamHead>();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0]->sampleCount, mp3Rate / 10);
    ExpectSameDuration(swf);
}

INSTANTIATE_TEST_SUITE_P(Sources, HFSoundReadBack,
    ::testing::Values(Source { 11025, { "-h", "--abr", "128" }, 1 },
        Source { 22050, { "-h", "--abr", "128" }, 2 },
        Source {
            22050, { "-b", "16", "-a", "--resample", "11", "--lowpass", "5", "--athtype", "2", "-X3" }, 1 }),
    [](const auto& info) {
        return std::to_string(info.param.rate) + (info.param.lameOptions[0] == "-h" ? "High" : "Low");
    });

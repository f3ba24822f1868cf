#include "export/sound_preparation.h"

#include "support/same_bytes.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST(SoundPreparation, EncodedFieldsFromTheMp3)
{
    kvtest::TempDir dir;
    struct Case {
        const char* what;
        int rate, channels, quality;
        int rateCode, stereo, samplesPerFrame;
    } cases[] = {
        { "44.1 kHz stereo, high", 44100, 2, 0, 3, 1, 1152 },
        { "44.1 kHz stereo, low", 44100, 2, 1, 1, 0, 576 }, // 11025 Hz mono
        { "22.05 kHz mono, high", 22050, 1, 0, 2, 0, 576 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path wav = dir / "sound.wav", mp3 = Mp3CachePath(wav);
        fs::remove(mp3);
        kvtest::makeToneWav(wav, c.rate, c.channels, 16, 1.2);
        SoundMp3Fields fields;
        Mp3CacheRecord created;
        EXPECT_TRUE(EncodeSoundToMp3(fields, wav, mp3, c.quality, &created));
        EXPECT_EQ(fields.rateCode, c.rateCode);
        EXPECT_EQ(fields.is16Bit, 1);
        EXPECT_EQ(fields.stereo, c.stereo);
        EXPECT_GT(fields.sampleCount, 0);
        EXPECT_EQ(fields.sampleCount % c.samplesPerFrame, 0);
        EXPECT_TRUE(created.Contains(mp3));
        // What ffmpeg decodes is as long as the source, give or take the
        // coder delays (the low quality's 11025 Hz frames make them longer).
        double decoded = kvtest::ffmpegDecodedSeconds(mp3), source = kvtest::soxiValue("-D", wav);
        EXPECT_GE(decoded, source);
        EXPECT_LT(decoded - source, c.quality == 0 ? 0.1 : 0.16);
    }
}

// A sound object whose file is an MP3: the cache path is the file itself, so
// nothing is encoded, the file is only read, and the cache record never holds
// it; deleting the caches leaves it in place.
TEST(SoundPreparation, AnMp3SoundFileIsOnlyProbedAndNeverReplaced)
{
    kvtest::TempDir dir;
    fs::path wav = dir / "made.wav", userMp3 = dir / "song.mp3";
    kvtest::makeToneWav(wav, 22050, 2, 16, 0.5);
    SoundMp3Fields made;
    Mp3CacheRecord created;
    ASSERT_TRUE(EncodeSoundToMp3(made, wav, userMp3, 0, &created));
    created = {};
    std::vector<uint8_t> before = kvtest::readFileBytes(userMp3);

    ASSERT_EQ(Mp3CachePath(userMp3), userMp3);
    SoundMp3Fields fields;
    EXPECT_FALSE(EncodeSoundToMp3(fields, userMp3, Mp3CachePath(userMp3), 1, &created));
    EXPECT_TRUE(kvtest::SameBytes(kvtest::readFileBytes(userMp3), before));
    EXPECT_EQ(fields.rateCode, 2);
    EXPECT_EQ(fields.stereo, 1);
    EXPECT_EQ(fields.sampleCount, made.sampleCount);
    created.DeleteAll();
    EXPECT_TRUE(fs::exists(userMp3));

    // No WAVE beside an MP3: probed only.
    SoundMp3Fields probed;
    EXPECT_FALSE(EncodeSoundToMp3(probed, dir / "gone.wav", userMp3, 0, &created));
    EXPECT_EQ(probed.sampleCount, made.sampleCount);
    EXPECT_TRUE(created.Paths().empty());
}

TEST(SoundPreparation, CacheRecordDeletesOnlyWhatTheExportWrote)
{
    kvtest::TempDir dir;
    fs::path wav = dir / "rec.wav";
    kvtest::makeToneWav(wav, 11025, 1, 16, 0.3);
    Mp3CacheRecord created;
    SoundMp3Fields fields;
    ASSERT_TRUE(EncodeSoundToMp3(fields, wav, Mp3CachePath(wav), 1, &created));
    EXPECT_EQ(fields.rateCode, 1);
    ASSERT_TRUE(fs::exists(dir / "rec.mp3"));
    created.DeleteAll();
    EXPECT_FALSE(fs::exists(dir / "rec.mp3"));
    EXPECT_TRUE(fs::exists(wav));
}

TEST(SoundPreparation, FieldsStayWhenNothingCanBeRead)
{
    kvtest::TempDir dir;
    SoundMp3Fields fields { 2, 1, 1, 4608 };
    const SoundMp3Fields kept = fields;
    EXPECT_FALSE(ProbeMp3File(dir / "none.mp3", fields));
    fs::path junk = dir / "junk.mp3";
    kvtest::makeToneWav(dir / "junk.wav", 8000, 1, 8, 0.1);
    fs::rename(dir / "junk.wav", junk); // a WAVE file under an MP3 name
    EXPECT_FALSE(ProbeMp3File(junk, fields));
    EXPECT_EQ(fields.sampleCount, kept.sampleCount);
    EXPECT_EQ(fields.rateCode, kept.rateCode);

    // A WAVE the encoder cannot take still gives its header's fields.
    fs::path wav = dir / "a.wav";
    kvtest::makeToneWav(wav, 8000, 1, 16, 0.25);
    SoundMp3Fields fromWave;
    EXPECT_TRUE(EncodeSoundToMp3(fromWave, wav, dir / "no" / "folder.mp3", 0));
    EXPECT_EQ(fromWave.rateCode, 0);
    EXPECT_EQ(fromWave.stereo, 0);
    EXPECT_EQ(fromWave.sampleCount, 2 * 2000);
}

TEST(SoundPreparation, DecodeGivesAWaveOfTheMp3sLength)
{
    kvtest::TempDir dir;
    fs::path wav = dir / "in.wav", mp3 = dir / "in.mp3", back = dir / "back.wav";
    kvtest::makeToneWav(wav, 44100, 2, 16, 0.6);
    SoundMp3Fields fields;
    ASSERT_TRUE(EncodeSoundToMp3(fields, wav, mp3, 0));
    EXPECT_EQ(DecodeMp3ToWav(mp3, back), 1);
    EXPECT_EQ(kvtest::soxiValue("-s", back), fields.sampleCount - 529);
    EXPECT_EQ(kvtest::soxiValue("-c", back), 2);
    EXPECT_EQ(DecodeMp3ToWav(wav, dir / "not.wav"), 1);
    EXPECT_FALSE(fs::exists(dir / "not.wav"));
}

TEST(SoundPreparation, CachePathRule)
{
    EXPECT_EQ(Mp3CachePath("/p/rec1.wav"), fs::path("/p/rec1.mp3"));
    EXPECT_EQ(Mp3CachePath("/p/rec1.WAV"), fs::path("/p/rec1.mp3"));
    // A short name never reaches into the folder above.
    EXPECT_EQ(Mp3CachePath("/p/a.b"), fs::path("/p/a.b.mp3"));
    EXPECT_EQ(Mp3CachePath("/p/ab.c"), fs::path("/p/ab.c.mp3"));
    EXPECT_EQ(Mp3CachePath("a.w"), fs::path("a.w.mp3"));
}

} // namespace
} // namespace kv

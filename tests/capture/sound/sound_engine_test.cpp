/*
 * Tests the sound engine by the samples it hands to its output. Most tests write a small WAVE
 * file, start it as a local sound and call snd_update until enough frames have come out, then
 * compare them with hand-computed values. The fake output keeps all it is given and counts it as
 * played only when told, so the tests and not a clock drive the engine's time. The settings and
 * the sample conversion are also tested directly, and the last test plays a tone through the real
 * device output into a file.
 */
#include "capture/sound/sound_engine.h"

#include "capture/sound/sound_output.h"
#include "core/sound/wave_reader.h"
#include "platform/atomic_file.h"
#include "support/disk_audio.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <tuple>

namespace kv {
namespace {

using namespace kvtest::wavefile;

// An output that plays whatever it is given at once, when told to.
class FakeOutput : public SoundOutput {
public:
    // Counts each attempt, failed ones included, so tests can tell whether the engine tried again.
    // The next `failures` attempts fail, after which opening works.
    bool Open(int rate) override
    {
        ++opens;
        if (failures > 0) {
            --failures;
            return false;
        }
        this->rate = rate;
        return true;
    }
    void Close() override { }
    bool Write(const int16_t* samples, size_t bytes) override
    {
        // The size is in bytes and a sample takes two.
        written.insert(written.end(), samples, samples + bytes / 2);
        return true;
    }
    // In bytes, like the size given to Write: 1024 stereo frames are 2048 samples, so 4096 bytes
    // are pending until PlayAll.
    size_t Pending() const override { return (written.size() - played) * 2; }
    void PlayAll() { played = written.size(); }

    int rate = 0;
    int opens = 0;
    int failures = 0;
    std::vector<int16_t> written; // interleaved left, right
    size_t played = 0; // samples
};

// A 16-bit PCM WAVE file whose frames hold value(frame, channel).
template <class F>
void writeWave(const std::filesystem::path& path, int rate, int channels, int frames, F value, int bits = 16)
{
    // Samples are interleaved by frame. 8-bit values are stored unsigned, with silence at 128, and
    // 16-bit ones signed, as WAVE files have them.
    Bytes data;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const int v = value(i, c);
            if (bits == 8)
                data.push_back(uint8_t(v));
            else
                put16(data, uint16_t(int16_t(v)));
        }
    const Bytes file = riff({ chunk("fmt ", fmtBody(1, uint16_t(channels), uint32_t(rate), uint16_t(bits))),
        chunk("data", data) });
    // A failed ASSERT returns from the function it is in, which therefore has to return void.
    ASSERT_TRUE(WriteFileAtomically(path, { std::span<const uint8_t>(file) }).ok);
}

class SoundEngineTest : public ::testing::Test {
protected:
    // Replaces the engine of an earlier call, so references to that one and its output end here.
    // The engine owns the output; `output` only points into it and is valid as long as m_engine
    // is.
    SoundEngine& engine(SoundSettings settings = {})
    {
        auto out = std::make_unique<FakeOutput>();
        output = out.get();
        m_engine = std::make_unique<SoundEngine>(std::move(out), settings);
        EXPECT_TRUE(m_engine->snd_init());
        return *m_engine;
    }
    // Plays until the output has been given `frames` frames.
    void playUntil(int64_t frames)
    {
        // `frames` counts from the opening of the output, not from this call, and the last update
        // may go past it. The limit on updates ends the loop if the engine stops writing. PlayAll
        // empties the pending count each time, so the next update has room to mix further.
        for (int i = 0; i < 100000 && int64_t(output->written.size()) / 2 < frames; ++i) {
            m_engine->snd_update({}, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 });
            output->PlayAll();
        }
    }
    int16_t left(int64_t frame) const { return output->written[size_t(frame) * 2]; }
    int16_t right(int64_t frame) const { return output->written[size_t(frame) * 2 + 1]; }
    // The first frame with sound, or -1.
    int64_t firstSound() const
    {
        // Looks at both channels: samples 6 and 7 both belong to frame 3.
        for (size_t i = 0; i < output->written.size(); ++i)
            if (output->written[i] != 0)
                return int64_t(i / 2);
        return -1;
    }

    kvtest::TempDir dir;
    FakeOutput* output = nullptr;
    std::unique_ptr<SoundEngine> m_engine;
};

TEST_F(SoundEngineTest, TheOutputRunsAtTheRateTheSettingNames)
{
    // 8 and 0 name no known rate and fall back to 11025.
    for (auto [khz, rate] :
        { std::pair { 11, 11025 }, { 22, 22050 }, { 44, 44100 }, { 8, 11025 }, { 0, 11025 } }) {
        SoundSettings s;
        s.khz = khz;
        engine(s);
        EXPECT_EQ(output->rate, rate) << khz;
        EXPECT_EQ(m_engine->outputRate(), rate);
    }
}

TEST_F(SoundEngineTest, TheSettingsComeFromTheProfileKeys)
{
    kvtest::ScopedProfile scoped;
    SoundSettings s = LoadSoundSettings(scoped.profile());
    EXPECT_EQ(std::tuple(s.volume, s.khz, s.loadAs8Bit, s.mixAhead, s.show, s.testSound),
        std::tuple(100, 22, 0, 20, 0, 0));
    const char* keys[] = { "s_volume", "s_khz", "s_loadas8bit", "s_mixahead", "s_show", "s_testsound" };
    // Each key gets a value of its own, from 40 to 45, so two keys read into each other's fields
    // would show.
    for (int i = 0; i < 6; ++i)
        scoped.profile().WriteProfileInt("config", keys[i], 40 + i);
    s = LoadSoundSettings(scoped.profile());
    EXPECT_EQ(std::tuple(s.volume, s.khz, s.loadAs8Bit, s.mixAhead, s.show, s.testSound),
        std::tuple(40, 41, 42, 43, 44, 45));
    // A volume the mix cannot sum without overflow is clamped.
    for (auto [stored, read] :
        { std::pair { 100000, 400 }, { 401, 400 }, { 400, 400 }, { -7, 0 }, { 2147483647, 400 } }) {
        scoped.profile().WriteProfileInt("config", "s_volume", stored);
        EXPECT_EQ(LoadSoundSettings(scoped.profile()).volume, read) << stored;
    }
}

TEST_F(SoundEngineTest, SoundsAreConvertedToTheOutputRateFrameByFrame)
{
    struct Case {
        const char* name;
        int rate, channels, bits;
        bool as8Bit;
        int wantFrames;
        int wantLeft, wantRight; // the first frame's converted values
    };
    // Left 1000 + frame, right -1000 - frame (8 bits: 200 and 60, kept as
    // signed 8-bit values).
    const Case cases[] = {
        { "same rate, mono", 22050, 1, 16, false, 2205, 1000, 1000 },
        { "twice the rate, stereo: both channels, half the frames", 44100, 2, 16, false, 2205, 1000, -1000 },
        { "half the rate: every frame twice", 11025, 2, 16, false, 2204, 1000, -1000 },
        { "8-bit stereo stays 8-bit", 22050, 2, 8, false, 2205, 200 - 128, 60 - 128 },
        { "kept as 8 bits", 22050, 2, 16, true, 2205, 1000 >> 8, -1000 >> 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tenth of a second, so at 22050 the output has about 2205 frames whatever the source
        // rate. At 11025 the division gives 1102 source frames, which double to 2204.
        const int frames = c.rate / 10;
        writeWave(
            dir / "s.wav", c.rate, c.channels, frames,
            [&](int i, int ch) { return c.bits == 8 ? (ch ? 60 : 200) : (ch ? -1000 - i : 1000 + i); },
            c.bits);
        WaveReader reader(dir / "s.wav");
        const auto sc = ConvertWaveSamples("s.wav", reader, 22050, c.as8Bit);
        ASSERT_TRUE(sc);
        EXPECT_NEAR(sc->length, c.wantFrames, 1);
        EXPECT_EQ(sc->channels, c.channels);
        // Unsigned 8-bit values lose 128: 200 becomes 72 and 60 becomes -68. Going from 16 to 8
        // bits is a shift that rounds down, so 1000 becomes 3 and -1000 becomes -4.
        EXPECT_EQ(sc->SampleAt(0, 0), c.wantLeft);
        // For a mono sound this is channel 0 again, which is why its cases want the same value
        // twice.
        EXPECT_EQ(sc->SampleAt(0, c.channels - 1), c.wantRight);
        if (c.bits == 16 && !c.as8Bit) {
            // Frame i of the output takes the source frame at its time.
            const int64_t i = sc->length - 1;
            // At 44100 the last output frame, 2204, takes source frame 4408, whose value is 5408.
            // At 11025 frame 2203 falls on 1101.5 and takes 1101.
            EXPECT_EQ(sc->SampleAt(i, 0), 1000 + int(i * c.rate / 22050));
        }
    }
}

TEST_F(SoundEngineTest, FilesItCannotPlayAreNotLoaded)
{
    SoundEngine& e = engine();
    // Format 2 with 4 bits per sample is not PCM. The next file is plain PCM, but at only 500
    // frames per second.
    const Bytes adpcm = riff({ chunk("fmt ", fmtBody(2, 1, 22050, 4)), chunk("data", Bytes(100, 1)) });
    ASSERT_TRUE(WriteFileAtomically(dir / "adpcm.wav", { std::span<const uint8_t>(adpcm) }).ok);
    writeWave(dir / "slow.wav", 500, 1, 100, [](int, int) { return 1000; });
    for (const char* name : { "adpcm.wav", "slow.wav", "missing.wav", "*placeholder" }) {
        SCOPED_TRACE(name);
        sfx_t* sfx = e.snd_register_sound((dir / name).string());
        // Registering may give an entry or none; what matters is that no entry holds samples.
        if (sfx) {
            EXPECT_FALSE(sfx->cache);
        }
        // Starting such a sound has to be harmless too: the output goes on, but with silence only.
        e.snd_start_local_sound((dir / name).string(), 1, 0);
    }
    playUntil(4096);
    EXPECT_EQ(firstSound(), -1);
}

TEST_F(SoundEngineTest, ASoundStartsAtThePaintedTimeAtItsPositionAtHalfVolumePerSide)
{
    // One second of 1000, one of 3000; the right channel is the negative.
    writeWave(dir / "steps.wav", 22050, 2, 44100,
        [](int i, int c) { return (i < 22050 ? 1000 : 3000) * (c ? -1 : 1); });
    struct Case {
        const char* name;
        double position;
        int volumePercent;
        int wantLeft; // the first frame played
        int64_t wantFrames; // frames of sound
    };
    // A side gets 127/256 of the sample, so 1000 becomes 496 and 3000 becomes 1488. A master
    // volume of 50 percent is a further 128/256, which gives 248. Starting at 1.5 s skips 33075 of
    // the 44100 frames and leaves 11025.
    const Case cases[] = {
        { "from the start", 0.0, 100, 1000 * 127 / 256, 44100 },
        { "from 1.5 s", 1.5, 100, 3000 * 127 / 256, 44100 - 33075 },
        { "at half master volume", 0.0, 50, 1000 * 127 * 128 / 256 / 256, 44100 },
        { "from beyond its end: nothing", 9.0, 100, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSettings settings;
        settings.volume = c.volumePercent;
        SoundEngine& e = engine(settings);
        playUntil(22050); // 1 s of silence first
        // New sounds begin at the painted time, the end of what is already mixed, so this is the
        // exact frame where the first sample is due.
        const int64_t startsAt = e.paintedTime();
        e.snd_start_local_sound((dir / "steps.wav").string(), 1.0f, c.position);
        // Goes 4096 frames past the end of the longest case, so the silence after the sound is
        // there to be checked.
        playUntil(startsAt + 44100 + 4096);
        if (c.wantFrames == 0) {
            EXPECT_EQ(firstSound(), -1);
            continue;
        }
        EXPECT_EQ(firstSound(), startsAt);
        EXPECT_EQ(left(startsAt), c.wantLeft);
        // The tolerance covers the rounding of negative values: -127000 / 256 is -496.09, which is
        // -496 when cut and -497 when rounded down.
        EXPECT_NEAR(right(startsAt), -c.wantLeft, 1);
        EXPECT_NE(left(startsAt + c.wantFrames - 1), 0);
        EXPECT_EQ(left(startsAt + c.wantFrames), 0) << "the sound ends at its end";
        // The mix stays within the mix-ahead of what the output was given.
        EXPECT_LE(e.paintedTime() - e.soundTime(), 22050 * 20 / 100 + 512);
    }
}

TEST_F(SoundEngineTest, SoundsAreSummedAndClamped)
{
    writeWave(dir / "loud.wav", 22050, 1, 2205, [](int, int) { return 30000; });
    // Each copy gives 30000 * 127 / 256 = 14882 and the two together 29764, which fits in 16 bits.
    // At volume 200 the sum would be about 59500, so it has to stop at 32767.
    for (auto [volume, want] : { std::pair { 100, 2 * (30000 * 127 / 256) }, { 200, 32767 } }) {
        SCOPED_TRACE(volume);
        SoundSettings settings;
        settings.volume = volume;
        SoundEngine& e = engine(settings);
        playUntil(512);
        e.snd_start_local_sound((dir / "loud.wav").string(), 1, 0);
        e.snd_start_local_sound((dir / "loud.wav").string(), 1, 0);
        playUntil(8192);
        const int64_t at = firstSound();
        // Stops the test if nothing was heard, since -1 would index before the start of the
        // samples.
        ASSERT_GE(at, 0);
        EXPECT_NEAR(left(at), want, 2);
        // The sounds are 2205 frames long and 8192 have been played.
        EXPECT_EQ(e.activeChannels(), 0) << "both ended";
    }
}

TEST_F(SoundEngineTest, EveryChannelAtFullScaleAtTheLoudestProfileVolumeMixesWithoutOverflow)
{
    writeWave(dir / "full.wav", 22050, 1, 2205, [](int, int) { return -32768; });
    for (int as8 : { 0, 1 }) {
        SCOPED_TRACE(as8);
        kvtest::ScopedProfile scoped;
        // The stored number is far too large on purpose: loading clamps it to 400, the loudest
        // volume a profile can give.
        scoped.profile().WriteProfileInt("config", "s_volume", 2000000000);
        scoped.profile().WriteProfileInt("config", "s_loadas8bit", as8);
        SoundEngine& e = engine(LoadSoundSettings(scoped.profile()));
        playUntil(512);
        for (int i = 0; i < SoundEngine::kMaxChannels; ++i)
            e.snd_start_local_sound((dir / "full.wav").string(), 1, 0);
        playUntil(8192);
        const int64_t at = firstSound();
        ASSERT_GE(at, 0);
        // One channel alone reaches about -65024 (16256 times 4), already beyond 16 bits, and here
        // all channels add up. An overflow in the sum would show as some other value than the
        // lowest sample.
        EXPECT_EQ(left(at), -32768);
    }
}

TEST_F(SoundEngineTest, EightBitSamplesMixThroughTheScaleTable)
{
    writeWave(dir / "tone.wav", 22050, 1, 2205,
        [](int i, int) { return int(std::lround(20000 * std::sin(i * 0.05))); });
    std::vector<int16_t> outputs[2];
    for (int as8 : { 0, 1 }) {
        SoundSettings settings;
        settings.loadAs8Bit = as8;
        SoundEngine& e = engine(settings);
        e.snd_start_local_sound((dir / "tone.wav").string(), 1, 0);
        playUntil(4096);
        // Copied, because the next call of engine() destroys this output.
        outputs[as8] = output->written;
    }
    // The 8-bit path steps its volume by 8 of 255 and its samples by 256.
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    // The allowance grows with the sample for the coarser volume and has a fixed part for the
    // coarser samples: at the peak of about 9921 it is 694 + 256 = 950.
    for (size_t i = 0; i < outputs[0].size(); ++i)
        ASSERT_NEAR(outputs[0][i], outputs[1][i], std::abs(outputs[0][i]) * 0.07 + 256) << i;
}

TEST_F(SoundEngineTest, TheCallbackHearsOfTheEndOnce)
{
    writeWave(dir / "short.wav", 22050, 1, 1000, [](int, int) { return 500; });
    SoundEngine& e = engine();
    int ends = 0;
    // Only event 1 is counted as an end. The sound has 1000 frames and 8192 are played, so a
    // callback repeated after the end would raise the count.
    e.snd_start_local_sound((dir / "short.wav").string(), 1, 0, 0, [&](int event, int entity, SoundVec*) {
        EXPECT_EQ(entity, 1);
        ends += event == 1;
    });
    playUntil(8192);
    EXPECT_EQ(ends, 1);
}

TEST_F(SoundEngineTest, AnOutputThatDoesNotOpenLeavesTheEngineStopped)
{
    // Built by hand, because engine() expects snd_init to succeed.
    auto out = std::make_unique<FakeOutput>();
    out->failures = 1;
    FakeOutput* fake = out.get();
    SoundEngine e(std::move(out), {});
    EXPECT_FALSE(e.snd_init());
    EXPECT_FALSE(e.started());
    writeWave(dir / "s.wav", 22050, 1, 100, [](int, int) { return 1; });
    e.snd_start_local_sound((dir / "s.wav").string(), 1, 0);
    e.snd_update({}, {}, {}, {});
    EXPECT_TRUE(fake->written.empty());
    // A stopped engine does not even enter the name in its table.
    EXPECT_EQ(e.soundCount(), 0);
    // It is not tried again after a failure.
    EXPECT_FALSE(e.snd_init());
    // The second snd_init returned false without trying the output: one attempt in all.
    EXPECT_EQ(fake->opens, 1);
}

TEST_F(SoundEngineTest, AnOutputThatDoesNotOpenAtARestartIsTriedAgainAtTheNextOne)
{
    auto out = std::make_unique<FakeOutput>();
    FakeOutput* fake = out.get();
    SoundEngine e(std::move(out), {});
    ASSERT_TRUE(e.snd_init());
    fake->failures = 1;
    e.snd_restart();
    EXPECT_FALSE(e.started());
    e.snd_restart();
    EXPECT_TRUE(e.started());
    // The first start, the failed restart and the one that worked. Unlike a failed first snd_init,
    // a failed restart does not keep the next one from opening the output.
    EXPECT_EQ(fake->opens, 3);
    // It plays again.
    writeWave(dir / "s.wav", 22050, 1, 100, [](int, int) { return 1000; });
    e.snd_start_local_sound((dir / "s.wav").string(), 1, 0);
    e.snd_update({}, {}, {}, {});
    EXPECT_FALSE(fake->written.empty());
}

TEST_F(SoundEngineTest, TheTableHolds512SoundsOfAnyNameLength)
{
    SoundEngine& e = engine();
    // An empty name gets no entry, even when asked to create one.
    EXPECT_EQ(e.snd_find_name("", true), nullptr);
    const std::string longName = (dir / std::string(300, 'a')).string() + ".wav";
    sfx_t* first = e.snd_find_name(longName, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, longName);
    EXPECT_EQ(e.snd_find_name(longName, false), first);
    // Starts at 1 because the long name already has a place, so the loop fills the table exactly.
    for (int i = 1; i < SoundEngine::kMaxSounds; ++i)
        ASSERT_NE(e.snd_find_name(std::string("s").append(std::to_string(i)), true), nullptr) << i;
    EXPECT_EQ(e.snd_find_name("one more", true), nullptr);
    // A full table still finds the names it holds, also when the caller allows creating them.
    EXPECT_EQ(e.snd_find_name("s7", true), e.snd_find_name("s7", false));
    // Freeing the sounds also stops the engine, so it has to be started again before it can play.
    e.snd_free_all_sounds();
    EXPECT_FALSE(e.started());
    EXPECT_EQ(e.soundCount(), 0);
}

TEST_F(SoundEngineTest, TimingStartsOverWhenThePaintedTimeGrowsTooLarge)
{
    // Twenty seconds, so the sound is still playing after the first 4096 frames.
    writeWave(dir / "long.wav", 22050, 1, 22050 * 20, [](int, int) { return 700; });
    SoundEngine& e = engine();
    e.snd_start_local_sound((dir / "long.wav").string(), 1, 0);
    playUntil(4096);
    ASSERT_EQ(e.activeChannels(), 1);
    // Jumps past the limit of 0x40000000 at once; at 22050 frames per second, playing up to it
    // would take more than 13 hours.
    e.SetPaintedTimeForTest(e.paintedTime() + 0x40000000);
    // The next wrap of the output buffer stops the sounds once.
    playUntil(int64_t(output->written.size()) / 2 + SoundEngine::kBufferBytes / 4 + 4096);
    EXPECT_EQ(e.activeChannels(), 0);
    EXPECT_LT(e.paintedTime(), 0x40000000);
}

TEST(SoundEngineDevice, ATonePlaysOnTheSoundDeviceAtHalfAmplitude)
{
    kvtest::TempDir dir;
    // Stands in for the sound device and is made before the engine opens its output; what is
    // played ends up in out.raw.
    kvtest::DiskAudio audio(dir / "in.raw", dir / "out.raw", 5);
    writeWave(dir / "tone.wav", 22050, 1, 22050,
        [](int i, int) { return int(std::lround(16000 * std::sin(i * 2 * M_PI * 1000 / 22050))); });
    SoundEngine e(MakeDeviceSoundOutput(), {});
    ASSERT_TRUE(e.snd_init());
    e.snd_start_local_sound((dir / "tone.wav").string(), 1, 0);
    // The device plays the tone at half amplitude on both sides. It keeps
    // writing silence around it (and, on a slow machine, in gaps within it),
    // so what is checked is the level of the samples that reach it: each look
    // reads only what was written since the last one.
    const int expectedPeak = (127 * 16000) >> 8;
    int peak = 0;
    int loud = 0; // samples at least at half the expected peak
    std::streamoff readUpTo = 0;
    // At most 4000 looks with 5 ms between them, so a tone that never arrives fails after 20
    // seconds or more. A sine is above half its peak two thirds of the time, so the 44100 samples
    // of the tone have far more than the 4096 loud ones needed.
    for (int i = 0; i < 4000 && loud < 4096; ++i) {
        e.snd_update({}, {}, { 1, 0, 0 }, {});
        std::ifstream out(dir / "out.raw", std::ios::binary);
        out.seekg(readUpTo);
        std::vector<char> bytes((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
        // The device may be in the middle of a sample when the file is read. An odd last byte is
        // left for the next look: of 4097 bytes 4096 are used.
        const size_t whole = bytes.size() & ~size_t(1);
        for (size_t at = 0; at < whole; at += 2) {
            // The low byte comes first. The casts to uint8_t keep a negative char from spreading
            // its sign into the other byte, and the int lets abs take -32768.
            const int v = std::abs(
                int(int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8)));
            peak = std::max(peak, v);
            loud += v >= expectedPeak / 2;
        }
        // Moves on by whole samples only, so the next look starts on a sample's first byte.
        readUpTo += std::streamoff(whole);
        if (loud < 4096)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(loud, 4096) << "the tone did not reach the device";
    // Two percent is 158, so the peak has to lie between 7779 and 8095; a tone at full or quarter
    // amplitude is far outside.
    EXPECT_NEAR(peak, expectedPeak, expectedPeak / 50) << "the tone is not at half amplitude";
}

} // namespace
} // namespace kv

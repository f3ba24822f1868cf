#include "capture/sound/sound_recorder.h"

#include "core/util/msglog.h"
#include "support/disk_audio.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using kv::SoundRecorder;

constexpr int kRate = 22050;

// Waits at most 5 s until the recorder holds at least frames sample frames.
bool waitForFrames(const SoundRecorder& recorder, int64_t frames)
{
    for (int i = 0; i < 1000 && recorder.GetPosition() < frames; ++i)
        std::this_thread::sleep_for(5ms);
    return recorder.GetPosition() >= frames;
}

bool logHolds(const std::string& text)
{
    for (size_t i = 0; i < kv::msglog_count(); ++i)
        if (kv::msglog_entry(i).find(text) != std::string::npos)
            return true;
    return false;
}

class SoundRecorderTest : public ::testing::Test {
protected:
    // delayMs -1: the disk driver delivers in real time, as a microphone does.
    void useInput(double seconds, int delayMs)
    {
        kvtest::useDiskAudio(dir / "in.raw", dir / "out.raw", delayMs);
        tone = kvtest::makeTone(dir / "in.raw", kRate, 16, seconds, 1000);
        ASSERT_FALSE(tone.empty());
    }
    void TearDown() override { kv::msglog_free(); }

    kvtest::TempDir dir;
    std::vector<uint8_t> tone;
};

TEST_F(SoundRecorderTest, TheWaveFileHoldsTheRecordedTone)
{
    useInput(1.0, -1);
    SoundRecorder recorder;
    ASSERT_EQ(recorder.Start(SoundRecorder::kSourceMicrophone, 1, kRate, 16), 1) << recorder.GetErrorText();
    ASSERT_TRUE(waitForFrames(recorder, kRate));
    recorder.Stop();
    ASSERT_EQ(recorder.SaveWave(dir / "narration.wav"), 1) << recorder.GetErrorText();

    kvtest::SoxStat stat = kvtest::soxStat(dir / "narration.wav");
    EXPECT_GE(stat.lengthSeconds, 1.0);
    EXPECT_LT(stat.lengthSeconds, 1.35); // whole blocks of 2048 frames, and a slow poll
    EXPECT_NEAR(stat.roughFrequency, 1000, 30);

    kv::CWave wave = kv::CWave::LoadFromFile(dir / "narration.wav");
    EXPECT_EQ(wave.GetFormat().samplesPerSec, uint32_t(kRate));
    EXPECT_EQ(wave.GetNumSamples() % 2048, 0u);
    ASSERT_GE(wave.GetBufferLength(), tone.size());
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), wave.GetBuffer()));
}

TEST_F(SoundRecorderTest, APauseRecordsNothing)
{
    useInput(2.0, -1);
    SoundRecorder recorder;
    ASSERT_EQ(recorder.Start(SoundRecorder::kSourceSystem, 1, kRate, 16), 1);
    ASSERT_TRUE(waitForFrames(recorder, kRate / 4));
    recorder.Pause();
    int64_t atPause = recorder.GetPosition();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(recorder.GetPosition(), atPause);
    recorder.Resume();
    ASSERT_TRUE(waitForFrames(recorder, atPause + kRate / 4));
    recorder.Stop();
    ASSERT_EQ(recorder.SaveWave(dir / "paused.wav"), 1);

    // About half a second of sound: the paused half second is not in it.
    kvtest::SoxStat stat = kvtest::soxStat(dir / "paused.wav");
    EXPECT_GE(stat.lengthSeconds, 0.5);
    EXPECT_LT(stat.lengthSeconds, 0.95);
    EXPECT_NEAR(stat.roughFrequency, 1000, 30);
    // The sound before the pause, then the input from a later point on: nothing
    // is repeated (SDL may drop a block it read as the pause began).
    kv::CWave wave = kv::CWave::LoadFromFile(dir / "paused.wav");
    const uint8_t* samples = wave.GetBuffer();
    size_t before = size_t(atPause) * 2;
    ASSERT_GT(wave.GetBufferLength(), before);
    EXPECT_TRUE(std::equal(samples, samples + before, tone.begin()));
    auto after
        = std::search(tone.begin() + before, tone.end(), samples + before, samples + wave.GetBufferLength());
    EXPECT_NE(after, tone.end());
}

TEST_F(SoundRecorderTest, StopBeforeAnySampleWritesNoFile)
{
    useInput(1.0, 300); // the first block comes after 300 ms
    SoundRecorder recorder;
    ASSERT_EQ(recorder.Start(SoundRecorder::kSourceSystem, 1, kRate, 16), 1);
    recorder.Stop();
    EXPECT_EQ(recorder.SaveWave(dir / "empty.wav"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.wav"));
    EXPECT_FALSE(recorder.GetErrorText().empty());
    EXPECT_TRUE(logHolds("No sound recorded"));
}

TEST_F(SoundRecorderTest, AMicrophoneThatCannotBeOpenedIsReported)
{
    // The disk driver's capture input does not exist, so the device cannot open.
    kvtest::useDiskAudio(dir / "no input.raw", dir / "out.raw", 0);
    SoundRecorder recorder;
    EXPECT_EQ(recorder.Start(SoundRecorder::kSourceMicrophone, 1, kRate, 16), 0);
    EXPECT_TRUE(logHolds("Format mon support?"));
    recorder.Stop();
    EXPECT_EQ(recorder.SaveWave(dir / "silent.wav"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "silent.wav"));
    EXPECT_TRUE(logHolds("No sound recorded"));
}

TEST_F(SoundRecorderTest, TheSourceIsSelectedWhileRecordingAndPutBackAfter)
{
    useInput(1.0, 20);
    const std::string disk = "System audio capture device"; // SDL's name for the disk driver's input
    struct Case {
        int source;
        const char* selected; // while recording; "" is the default device
    } cases[] = {
        { SoundRecorder::kSourceMicrophone, "System audio capture device" },
        { SoundRecorder::kSourcePlayback, "" }, // no monitor device: the default one
        { SoundRecorder::kSourceSystem, "" },
    };
    for (const Case& c : cases) {
        SoundRecorder recorder([&] { return std::vector<std::string> { disk }; });
        ASSERT_EQ(recorder.Start(c.source, 1, kRate, 16), 1) << c.source << recorder.GetErrorText();
        EXPECT_EQ(kv::CMixer::SelectedSource(), c.selected) << c.source;
        recorder.Stop();
        EXPECT_EQ(kv::CMixer::SelectedSource(), "") << c.source;
    }
}

} // namespace

#include "capture/sound/sound_recorder.h"

#include "core/util/msglog.h"
#include "support/disk_audio.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using kv::SoundRecorder;

constexpr int kRate = 22050;

// Waits (at most 30 s) until the recorder holds at least frames sample frames.
bool waitForFrames(const SoundRecorder& recorder, int64_t frames)
{
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (recorder.GetPosition() < frames && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    return recorder.GetPosition() >= frames;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One block of the device: 2048 frames.
constexpr double kBlockSeconds = 2048.0 / kRate;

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
        audio.emplace(dir / "in.raw", dir / "out.raw", delayMs);
        tone = kvtest::makeTone(dir / "in.raw", kRate, 16, seconds, 1000);
        ASSERT_FALSE(tone.empty());
    }
    void TearDown() override { kv::msglog_free(); }

    kvtest::TempDir dir;
    std::optional<kvtest::DiskAudio> audio;
    std::vector<uint8_t> tone;
};

TEST_F(SoundRecorderTest, TheWaveFileHoldsTheRecordedTone)
{
    useInput(1.0, -1);
    SoundRecorder recorder;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(recorder.Start(SoundRecorder::kSourceMicrophone, 1, kRate, 16), 1) << recorder.GetErrorText();
    ASSERT_TRUE(waitForFrames(recorder, kRate));
    recorder.Stop();
    const double recording = secondsSince(started);
    ASSERT_EQ(recorder.SaveWave(dir / "narration.wav"), 1) << recorder.GetErrorText();

    // The device delivers in real time, in whole blocks.
    kvtest::SoxStat stat = kvtest::soxStat(dir / "narration.wav");
    EXPECT_GE(stat.lengthSeconds, 1.0);
    EXPECT_LE(stat.lengthSeconds, recording + kBlockSeconds);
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
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(recorder.Start(SoundRecorder::kSourceSystem, 1, kRate, 16), 1);
    ASSERT_TRUE(waitForFrames(recorder, kRate / 4));
    recorder.Pause();
    const auto paused = std::chrono::steady_clock::now();
    int64_t atPause = recorder.GetPosition();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(recorder.GetPosition(), atPause);
    const double pause = secondsSince(paused);
    recorder.Resume();
    ASSERT_TRUE(waitForFrames(recorder, atPause + kRate / 4));
    recorder.Stop();
    const double recording = secondsSince(started);
    ASSERT_EQ(recorder.SaveWave(dir / "paused.wav"), 1);

    // At least half a second of sound, and the paused stretch is not in it:
    // the device delivers in real time, in whole blocks, only while running.
    kvtest::SoxStat stat = kvtest::soxStat(dir / "paused.wav");
    EXPECT_GE(stat.lengthSeconds, 0.5);
    EXPECT_LE(stat.lengthSeconds, recording - pause + 2 * kBlockSeconds);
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
    audio.emplace(dir / "no input.raw", dir / "out.raw", 0);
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

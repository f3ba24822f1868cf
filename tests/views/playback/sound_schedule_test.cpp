#include "views/playback/sound_schedule.h"

#include "../tools/editor_fixture.h"
#include "fake_playback.h"
#include "objects/project_file_name.h"
#include "objects/s_sound_a.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"
#include "views/playback/play_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace {

using namespace kvtest::wavefile;

TEST(SoundSchedule, SoundsStillSoundingAtTheStartAreScheduledByDelay)
{
    const int64_t S = 10000;
    const kv::SoundClip clips[] = {
        { 14000, 15000, "later.wav" },
        { 8000, 11000, "under_way.wav" }, // started 2 s before the position
        { 5000, 9000, "over.wav" }, // ended before it
        { 10000, 10500, "at_start.wav" },
        { 12000, 13000, "sooner.wav" },
    };
    std::vector<std::tuple<std::string, uint32_t, uint32_t>> got;
    for (const kv::SoundStart& s : kv::MakeSoundSchedule(clips, S))
        got.emplace_back(s.path.string(), s.delay, s.offset);
    const std::vector<std::tuple<std::string, uint32_t, uint32_t>> want = {
        { "under_way.wav", 0, 2000 },
        { "at_start.wav", 0, 0 },
        { "sooner.wav", 2000, 0 },
        { "later.wav", 4000, 0 },
    };
    EXPECT_EQ(got, want);
}

// The sound thread's loop on a clock that jumps: starts at their real times,
// updates between them, and every sound stopped at the end.
TEST(SoundSchedule, StartsComeAtTheirMovieTimeAndTheStopSilencesEverything)
{
    struct Case {
        double speed;
        std::vector<std::pair<std::string, uint32_t>> startTicks; // ticks after the first
    };
    const Case cases[] = {
        { 1.0, { { "a.wav", 0 }, { "b.wav", 1500 }, { "c.wav", 4000 } } },
        { 2.0, { { "a.wav", 0 }, { "b.wav", 750 }, { "c.wav", 2000 } } },
    };
    const std::vector<kv::SoundStart> starts = {
        { 0, 2500, "a.wav" },
        { 1500, 0, "b.wav" },
        { 4000, 0, "c.wav" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        kvtest::FakeClock clock(0xFFFFFF00u);
        const uint32_t t0 = clock.now;
        clock.stopAt = t0 + 5000;
        kvtest::RecordingSink sink([&] { return clock.now - t0; });
        kv::StopSignal stop;
        kv::RunSoundSchedule(starts, c.speed, clock, sink, stop);

        std::vector<std::pair<std::string, uint32_t>> got;
        for (const auto& call : sink.calls)
            if (call.what == "start")
                got.emplace_back(call.path, call.tick);
        EXPECT_EQ(got, c.startTicks);
        EXPECT_DOUBLE_EQ(sink.calls.front().seconds, 2.5);
        ASSERT_FALSE(sink.calls.empty());
        EXPECT_EQ(sink.calls.back().what, "stop");
        EXPECT_EQ(sink.calls.back().tick, 5000u);
        // Kept mixing between the starts, but not every millisecond.
        EXPECT_GE(sink.updates, 5000 / int(kv::SoundThread::kUpdateInterval));
        EXPECT_LE(clock.sleeps, 5000 / int(kv::SoundThread::kUpdateInterval) + 10);
    }
}

// A sink whose calls a test can wait for.
class WaitableSink final : public kv::SoundSink {
public:
    void Restart() override { }
    void Update() override { }
    void StartLocalSound(const std::filesystem::path&, double) override { note(&started); }
    void StopAllSounds() override { note(&stopped); }
    bool waitStarted()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return started > 0; });
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    int started = 0, stopped = 0;

private:
    void note(int* counter)
    {
        std::lock_guard lock(m_lock);
        ++*counter;
        m_changed.notify_all();
    }
};

TEST(SoundSchedule, StopEndsTheSoundThreadWithTheSoundsStopped)
{
    kv::SteadyClock clock;
    WaitableSink sink;
    // One sound now and one an hour away: Stop must not wait for it.
    kv::SoundThread thread({ { 0, 0, "now.wav" }, { 3600000, 0, "later.wav" } }, 1.0, clock, sink);
    ASSERT_TRUE(sink.waitStarted());
    thread.Stop();
    std::lock_guard lock(sink.m_lock);
    EXPECT_EQ(sink.started, 1);
    EXPECT_EQ(sink.stopped, 1);
}

struct SoundClipsTest : kvtest::EditorTest {
    // A sound object of the scene over a file holding `ms` of 22050-Hz
    // 16-bit mono sound (no file when ms is negative).
    kv::SSoundA* sound(const std::string& file, int32_t at, int32_t ms, int scene = 0)
    {
        if (ms >= 0 && kv::IsPlainFileName(file)) {
            const Bytes data(size_t(ms) * 22050 / 1000 * 2, 0);
            const Bytes bytes = riff({ chunk("fmt ", fmtBody(1, 1, 22050, 16)), chunk("data", data) });
            std::ofstream(folder / file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        auto s
            = std::make_unique<kv::SSoundA>(int32_t(doc->start_time) + at, int32_t(doc->start_time) + at + 1);
        s->fileName = file;
        s->scene = scene;
        kv::SSoundA* raw = s.get();
        shapes().AddLast(std::move(s));
        return raw;
    }
    kvtest::TempDir folder;
};

TEST_F(SoundClipsTest, PlayableSoundsOfTheSceneGetTheirFilesLengthAsEnd)
{
    doc->folder = folder.path().string();
    kv::SSoundA* voice = sound("voice.wav", 200, 1500);
    kv::SSoundA* hidden = sound("hidden.wav", 0, 1000);
    hidden->visible = 0;
    sound("loading.wav", 0, 1000, kv::kSceneLoading);
    sound("../outside.wav", 0, 1000);
    kv::SSoundA* missing = sound("missing.wav", 300, -1);
    const int32_t missingEnd = missing->endTime;

    const std::vector<kv::SoundClip> clips = kv::CollectSoundClips(*doc, kv::kSceneMovie, kv::WaveFileLength);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].path, folder / "voice.wav");
    EXPECT_EQ(clips[0].start, int64_t(doc->start_time) + 200);
    EXPECT_EQ(clips[0].end, int64_t(doc->start_time) + 1700);
    EXPECT_EQ(voice->endTime, int32_t(doc->start_time) + 1700);
    // A file that cannot be read keeps the object's own end; the engine
    // skips it when it comes.
    EXPECT_EQ(clips[1].path, folder / "missing.wav");
    EXPECT_EQ(missing->endTime, missingEnd);
}

} // namespace

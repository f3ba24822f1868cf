/*
 * Turns the sound objects of a scene into timed starts and plays them on a thread of their own.
 * CollectSoundClips yields the clips, MakeSoundSchedule turns them into starts ordered by delay,
 * and SoundThread runs RunSoundSchedule over its own copy of that list. The loop shares only the
 * stop signal, clock and sink with other threads.
 */
#include "views/playback/sound_schedule.h"

#include "core/document/glimpser.h"
#include "core/sound/wave_reader.h"
#include "core/util/msglog.h"
#include "objects/project_file_name.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "views/playback/sound_sink.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace kv {

// The result is always finite and above zero, so the divisions by speed here and in PlaybackEngine
// stay defined.
double PlaySpeed(double documentSpeed)
{
    // 1000 × is already far past anything a person can follow; the limit
    // keeps every movie time inside 32 bits.
    if (!std::isfinite(documentSpeed) || documentSpeed <= 0)
        return 1.0;
    return std::min(documentSpeed, 1000.0);
}

namespace {

std::optional<int64_t> ReadWaveFileLength(const std::filesystem::path& path)
{
    // The chunks tell the length: no sample is read.
    const WaveReader reader(path);
    if (!reader.ok())
        return std::nullopt;
    return reader.DurationMs();
}

} // namespace

std::optional<int64_t> WaveFileLength(const std::filesystem::path& path)
{
    // Each playback asks again; a long narration is read once, not at every Play.
    struct Known {
        uintmax_t size;
        std::filesystem::file_time_type written;
        // An unreadable file is remembered too, as none, until its size or time changes.
        std::optional<int64_t> length;
    };
    static std::mutex lock;
    static std::map<std::filesystem::path, Known> known;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    const auto written = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    {
        std::lock_guard guard(lock);
        auto it = known.find(path);
        if (it != known.end() && it->second.size == size && it->second.written == written)
            return it->second.length;
    }
    // Read without the lock, so a long file does not hold up other callers; two threads may both
    // read it, and the later result stays.
    const std::optional<int64_t> length = ReadWaveFileLength(path);
    std::lock_guard guard(lock);
    known[path] = { size, written, length };
    return length;
}

std::vector<SoundClip> CollectSoundClips(glimpser& document, int scene, const SoundLength& lengthOf)
{
    std::vector<SoundClip> clips;
    ProjectObjects* objects = projectObjectsOf(document);
    if (!objects)
        return clips;
    for (auto& object : objects->Shapes().objects) {
        if (object->type != SHAP_SOUND || !object->visible || object->scene != scene)
            continue;
        auto& sound = static_cast<SSoundA&>(*object);
        const auto path = ProjectFilePath(document.folder, sound.fileName);
        if (!path) {
            if (!sound.fileName.empty())
                msglog_add(
                    "playback: sound \"%s\" is not a file of the project folder\n", sound.fileName.c_str());
            continue;
        }
        // This writes to the document's own object, whose end time is 32 bits wide, hence the
        // clamp.
        if (const auto length = lengthOf ? lengthOf(*path) : std::nullopt)
            sound.endTime = int32_t(std::clamp<int64_t>(sound.startTime + *length, INT32_MIN, INT32_MAX));
        clips.push_back({ sound.startTime, sound.endTime, *path });
    }
    return clips;
}

std::vector<SoundStart> MakeSoundSchedule(std::span<const SoundClip> clips, int64_t S)
{
    std::vector<SoundStart> starts;
    for (const SoundClip& clip : clips) {
        if (clip.end < S)
            continue;
        SoundStart s;
        s.path = clip.path;
        // With S = 5000, a clip from 7000 gets delay 2000, and one from 4000 to 9000 gets offset
        // 1000 and delay 0.
        if (clip.start >= S)
            s.delay = uint32_t(std::min<int64_t>(clip.start - S, UINT32_MAX));
        else
            s.offset = uint32_t(std::min<int64_t>(S - clip.start, UINT32_MAX));
        starts.push_back(std::move(s));
    }
    // RunSoundSchedule walks the list with a single index and needs ascending delays; equal delays
    // keep the order of the clips.
    std::stable_sort(starts.begin(), starts.end(),
        [](const SoundStart& a, const SoundStart& b) { return a.delay < b.delay; });
    return starts;
}

namespace {

// Ticks after the first one at which the movie time reaches delay.
uint32_t RealTimeOf(uint32_t delay, double speed)
{
    // Rounded up so that the wake-up is not a tick early: delay 1000 at speed 3 needs 334 ticks,
    // as 333 make only 999 ms.
    const double t = std::ceil(double(delay) / speed);
    return t >= double(UINT32_MAX / 2) ? UINT32_MAX / 2 : uint32_t(t);
}

} // namespace

void RunSoundSchedule(
    std::span<const SoundStart> starts, double speed, Clock& clock, SoundSink& sink, StopSignal& stop)
{
    const uint32_t t0 = clock.Now();
    size_t next = 0;
    while (!stop.IsSet()) {
        const uint32_t now = clock.Now();
        const double movie = std::floor(double(now - t0) * speed);
        // Starts every sound already due, in one turn if several are; the stop is checked between
        // them so that a long burst can be cut short.
        while (next < starts.size() && double(starts[next].delay) <= movie && !stop.IsSet()) {
            sink.StartLocalSound(starts[next].path, starts[next].offset / 1000.0);
            ++next;
        }
        sink.Update();
        uint32_t wait = SoundThread::kUpdateInterval;
        if (next < starts.size()) {
            // At speed 2, delay 1000 falls 500 ticks after t0; with 490 elapsed, the wait is 10
            // instead of the usual 20.
            const uint32_t due = RealTimeOf(starts[next].delay, speed) - (now - t0);
            // A start whose tick has come (due wrapped) is made at the next turn.
            wait = std::min(wait, due > 0x7FFFFFFFu ? 0u : due);
        }
        // Counted from the tick read at the top of the turn, so time spent in the sink shortens
        // the sleep.
        clock.SleepUntil(now + wait, stop);
    }
    sink.StopAllSounds();
}

SoundThread::SoundThread(std::vector<SoundStart> starts, double speed, Clock& clock, SoundSink& sink)
    : m_starts(std::move(starts))
{
    // Begun in the body, once m_starts and m_stop exist. The clock and sink are held by reference
    // and must outlive the thread.
    m_thread = std::thread([this, speed, &clock, &sink] {
        // An exception leaving a thread's function would terminate the process.
        try {
            RunSoundSchedule(m_starts, speed, clock, sink, m_stop);
        } catch (const std::exception& e) {
            msglog_add("playback: the sound thread ended: %s\n", e.what());
        }
    });
}

SoundThread::~SoundThread()
{
    Stop();
}

void SoundThread::Stop()
{
    // The request must precede the join, or the loop would not end. The joinable test lets the
    // destructor call Stop again after an explicit one.
    m_stop.Request();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace kv

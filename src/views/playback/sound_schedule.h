// SoundSchedule: when each of the project's sound objects starts during an
// in-view playback, and the sound thread that starts them on time.
//
// Times: object times and S are absolute ms on the recording clock; delays
// are ms of movie time after the start of playback (real time × play speed);
// offsets are ms into the sound's file.
#pragma once

#include "views/playback/play_clock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace kv {

class glimpser;
class SoundSink;

// A sound object as playback sees it.
struct SoundClip {
    int64_t start = 0; // absolute ms
    int64_t end = 0; // absolute ms: start + the sound's length
    std::filesystem::path path;
};

struct SoundStart {
    uint32_t delay = 0;
    uint32_t offset = 0;
    std::filesystem::path path;
};

// The sound objects of the document's scene that playback would play, their
// end times first set to start + the length of their file (lengthOf, ms; an
// object whose length is unknown keeps its end). Objects whose file name is
// not a plain name of the project folder are left out.
using SoundLength = std::function<std::optional<int64_t>(const std::filesystem::path&)>;
std::vector<SoundClip> CollectSoundClips(glimpser& document, int scene, const SoundLength& lengthOf);

// The length of a WAVE file in ms; none when it cannot be read. A file is
// read again only when its size or time changed. Thread-safe.
std::optional<int64_t> WaveFileLength(const std::filesystem::path& path);

// The starts of the clips that still sound at S, by delay: a clip starting
// at or after S waits start − S and plays from its beginning; one that
// started before plays at once from S − start into it.
std::vector<SoundStart> MakeSoundSchedule(std::span<const SoundClip> clips, int64_t S);

// Plays a schedule: each start is made when the movie time since the first
// tick reaches its delay (measured from that one tick, so a slow start never
// delays the later ones), and the sink is updated every kUpdateInterval ms
// until the stop request; then every sound is stopped. Returns at the stop.
void RunSoundSchedule(
    std::span<const SoundStart> starts, double speed, Clock& clock, SoundSink& sink, StopSignal& stop);

// The sound thread of one playback. Stop (or the destructor) asks it to end
// and joins it; it ends within one sink call.
class SoundThread {
public:
    static constexpr uint32_t kUpdateInterval = 20;

    SoundThread(std::vector<SoundStart> starts, double speed, Clock& clock, SoundSink& sink);
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;
    void Stop();

private:
    std::vector<SoundStart> m_starts;
    StopSignal m_stop;
    std::thread m_thread;
};

// A usable play speed: the document's, or 1 when it is not a positive number.
double PlaySpeed(double documentSpeed);

} // namespace kv

// SoundSink: what in-view playback asks of the sound engine. The program's
// sink (EngineSoundSink) forwards to a SoundEngine under one lock, the sound
// lock, so that the playback's sound thread and the GUI thread may both call
// it; tests install a recording fake.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace kv {

class SoundEngine;

class SoundSink {
public:
    virtual ~SoundSink() = default;
    // Closes and opens the output again before a playback starts.
    virtual void Restart() = 0;
    // Mixes what the output needs next; called over and over while sounds play.
    virtual void Update() = 0;
    // Starts the file at full volume from startSeconds into it.
    virtual void StartLocalSound(const std::filesystem::path& path, double startSeconds) = 0;
    virtual void StopAllSounds() = 0;
    // Starts the file from its beginning at full volume, loading it again
    // when the engine holds it already (the file may have been rewritten).
    // ended runs once when the sound has played to its end, on the thread
    // that calls Update and under the sink's lock: it must not call the sink.
    // False when the file cannot be loaded. The default plays it as
    // StartLocalSound does and never reports the end.
    virtual bool PlayFromStart(const std::filesystem::path& path, std::function<void()> ended)
    {
        (void)ended;
        StartLocalSound(path, 0);
        return true;
    }
};

// Forwards to the engine (not owned; it outlives the sink) under the sound
// lock. Thread-safe.
class EngineSoundSink final : public SoundSink {
public:
    explicit EngineSoundSink(SoundEngine& engine)
        : m_engine(engine)
    {
    }
    void Restart() override;
    void Update() override;
    void StartLocalSound(const std::filesystem::path& path, double startSeconds) override;
    void StopAllSounds() override;
    bool PlayFromStart(const std::filesystem::path& path, std::function<void()> ended) override;

private:
    std::mutex m_lock;
    SoundEngine& m_engine;
};

// The program's sound sink over its one sound engine, made and started on
// first use (the device from the profile's sound settings). Null when the
// engine cannot start: playback then runs without sound, and the next call
// tries again. A device that does not open is offered to the user through
// the main message box ("Sound not available", Retry/Cancel), here and at
// every Restart. GUI thread.
SoundSink* ProgramSoundSink();

} // namespace kv

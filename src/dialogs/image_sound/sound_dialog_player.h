// SoundDialogPlayer: plays one sound file at a time for the sound dialog on
// a play thread of its own that keeps the sound sink mixing every 20 ms.
// When the sound has played to its end the thread mixes 20 more times (so
// the tail already handed to the output is heard), stops all sounds and
// ends; a stop ends it at once.
//
// Threads: Play, Stop, playing and the destructor are for the owner's
// thread (the GUI thread); Stop and the destructor join the play thread,
// which never waits for the owner: it ends within one mixing step. The
// `ended` function runs on the play thread (or wherever the sink mixes) and
// must only post to the owner.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kv {

class SoundSink;

class SoundDialogPlayer {
public:
    // sinkOf names the sink at the first Play (so that the sound output
    // opens only when something plays); the sink (not owned, may be null:
    // nothing plays) outlives the player.
    SoundDialogPlayer(std::function<SoundSink*()> sinkOf, std::function<void()> ended);
    ~SoundDialogPlayer();
    SoundDialogPlayer(const SoundDialogPlayer&) = delete;
    SoundDialogPlayer& operator=(const SoundDialogPlayer&) = delete;

    // Stops what plays and starts the file from its beginning. False, with
    // nothing playing, when there is no sink or the file cannot be loaded.
    bool Play(const std::filesystem::path& path);
    // Stops the sound and joins the play thread. Nothing when idle.
    void Stop();
    // True from Play until the sound ended or was stopped.
    bool playing() const;

private:
    struct Shared;
    void Run();

    std::function<SoundSink*()> m_sinkOf;
    SoundSink* m_sink = nullptr;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace kv

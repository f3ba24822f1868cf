// A sound sink for the sound dialog's tests: counts what it is asked from
// any thread, plays only ".wav" files that exist (or any ".wav" name when
// told so), and reports a sound's end when the test says.
#pragma once

#include "views/playback/sound_sink.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

namespace kvtest {

class FakeSoundSink final : public kv::SoundSink {
public:
    void Restart() override { }
    void Update() override { ++updates; }
    void StartLocalSound(const std::filesystem::path&, double) override { }
    void StopAllSounds() override { ++stops; }
    bool PlayFromStart(const std::filesystem::path& path, std::function<void()> ended) override
    {
        std::lock_guard lock(m_lock);
        started.push_back(path);
        m_ended = std::move(ended);
        return path.extension() == ".wav" && (!needFiles || std::filesystem::exists(path));
    }
    // As the engine does when the sound has played to its end.
    void End()
    {
        std::function<void()> ended;
        {
            std::lock_guard lock(m_lock);
            ended = m_ended;
        }
        if (ended)
            ended();
    }

    bool needFiles = false;
    std::atomic<int> updates { 0 };
    std::atomic<int> stops { 0 };
    std::vector<std::filesystem::path> started;

private:
    std::mutex m_lock;
    std::function<void()> m_ended;
};

} // namespace kvtest

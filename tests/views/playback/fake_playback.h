// A clock that jumps to the tick a sleeper asks for, and a sound sink that
// writes down each call with the clock's tick, for playback tests that run
// in no real time.
#pragma once

#include "views/playback/play_clock.h"
#include "views/playback/sound_sink.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

class FakeClock final : public kv::Clock {
public:
    explicit FakeClock(uint32_t now = 1000)
        : now(now)
    {
    }
    uint32_t Now() override { return now; }
    void SleepUntil(uint32_t tick, kv::StopSignal& stop) override
    {
        ++sleeps;
        if (stopAt && int32_t(tick - *stopAt) >= 0) {
            now = *stopAt;
            stop.Request();
            return;
        }
        if (int32_t(tick - now) > 0)
            now = tick;
    }
    uint32_t now;
    int sleeps = 0;
    // The tick at which a sleeper finds the stop request set.
    std::optional<uint32_t> stopAt;
};

struct SinkCall {
    std::string what; // "restart", "start", "stop"
    uint32_t tick = 0;
    std::string path;
    double seconds = 0;
};

// Thread-safe: the sound thread calls it while the test reads it through
// snapshot().
class RecordingSink final : public kv::SoundSink {
public:
    explicit RecordingSink(std::function<uint32_t()> tick)
        : m_tick(std::move(tick))
    {
    }
    void Restart() override { add({ "restart", m_tick(), {}, 0 }); }
    void Update() override
    {
        std::lock_guard lock(m_lock);
        ++updates;
    }
    void StartLocalSound(const std::filesystem::path& path, double startSeconds) override
    {
        add({ "start", m_tick(), path.filename().string(), startSeconds });
    }
    void StopAllSounds() override { add({ "stop", m_tick(), {}, 0 }); }

    std::vector<SinkCall> snapshot() const
    {
        std::lock_guard lock(m_lock);
        return calls;
    }

    std::vector<SinkCall> calls; // Update calls are only counted
    int updates = 0;

private:
    void add(SinkCall call)
    {
        std::lock_guard lock(m_lock);
        calls.push_back(std::move(call));
    }
    mutable std::mutex m_lock;
    std::function<uint32_t()> m_tick;
};

} // namespace kvtest

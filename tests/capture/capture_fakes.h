// Stand-ins for the capture engine's tests: a clock whose sleep moves its time
// on, an in-memory pointer with scripted shapes, and an owner that records
// what the engine tells it.
#pragma once

#include "capture/capture_clock.h"
#include "capture/recording_owner.h"
#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "platform/cursor_source.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

class FakeCaptureClock : public kv::CaptureClock {
public:
    explicit FakeCaptureClock(uint32_t start = 1000)
        : m_now(start)
    {
    }
    uint32_t tick() override { return m_now; }
    void sleepMs(uint32_t ms) override
    {
        m_now += ms;
        if (onSleep)
            onSleep(m_now);
    }
    void advance(uint32_t ms) { m_now += ms; }
    // Called after every sleep with the new time.
    std::function<void(uint32_t)> onSleep;

private:
    std::atomic<uint32_t> m_now;
};

// A pointer whose position and shape the test sets; every handle gets a small
// picture of its own.
class FakeCursorSource : public kv::CursorSource {
public:
    struct State {
        std::mutex lock;
        kv::PointerState pointer { { 0, 0 }, 0 };
        std::set<uint64_t> seen;
        std::set<uint64_t> ibeams;
    };
    explicit FakeCursorSource(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    std::optional<kv::PointerState> current() override
    {
        std::lock_guard guard(m_state->lock);
        if (m_state->pointer.handle)
            m_state->seen.insert(m_state->pointer.handle);
        return m_state->pointer;
    }
    std::optional<kv::CursorImage> image(uint64_t handle) const override
    {
        std::lock_guard guard(m_state->lock);
        if (!m_state->seen.count(handle))
            return std::nullopt;
        const uint32_t pixels[4] = { 0xFF000000u | uint32_t(handle), 0, 0, 0xFFFFFFFFu };
        auto picture = kv::CursorImage::fromArgb32(2, 2, pixels, { int32_t(handle % 2), 0 });
        return std::move(*picture);
    }
    bool isIBeam(uint64_t handle) const override
    {
        std::lock_guard guard(m_state->lock);
        return m_state->ibeams.count(handle) != 0;
    }
    int shapeCount() const override
    {
        std::lock_guard guard(m_state->lock);
        return int(m_state->seen.size());
    }

private:
    std::shared_ptr<State> m_state;
};

class RecordingOwnerLog : public kv::RecordingOwner {
public:
    struct Sound {
        std::string file;
        uint32_t start = 0, end = 0;
    };
    void showCaptureMessage(const std::string& text) override
    {
        std::lock_guard guard(m_lock);
        m_messages.push_back(text);
    }
    void soundRecorded(kv::glimpser&, const std::string& file, uint32_t start, uint32_t end) override
    {
        std::lock_guard guard(m_lock);
        m_sounds.push_back({ file, start, end });
    }
    void projectSaved(bool saved) override
    {
        std::lock_guard guard(m_lock);
        m_saves.push_back(saved);
    }
    std::vector<std::string> messages() const
    {
        std::lock_guard guard(m_lock);
        return m_messages;
    }
    std::vector<Sound> sounds() const
    {
        std::lock_guard guard(m_lock);
        return m_sounds;
    }
    std::vector<bool> saves() const
    {
        std::lock_guard guard(m_lock);
        return m_saves;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_messages;
    std::vector<Sound> m_sounds;
    std::vector<bool> m_saves;
};

// The picture a document shows at time t (every frame before t drawn over
// black), unpacked; null without frames.
inline kv::SurfacePtr composedPicture(const kv::glimpser& document, uint32_t t)
{
    auto key = document.compose_key_frame(t);
    return key ? kv::lossless_decode(key->data[0]) : nullptr;
}

} // namespace kvtest

/*
 * Plays a file through the sink while a thread started for that one playback calls Update, so the
 * owner's thread does not have to drive the mixing. Play ends the previous playback, hands the
 * file and an end notification to the sink, then starts Run. The notification clears the shared
 * `playing` flag, after which Run lets the tail play out; Stop cuts in earlier through `quit`.
 */
#include "dialogs/image_sound/sound_dialog_player.h"

#include "core/util/msglog.h"
#include "views/playback/sound_sink.h"

#include <chrono>
#include <exception>

namespace kv {

namespace {

constexpr auto kMixStep = std::chrono::milliseconds(20);
constexpr int kTailSteps = 20;

} // namespace

// What the play thread, the sink's end notification and the owner share.
// The notification holds it by a shared pointer, so a late one after the
// player is gone finds `ended` cleared and does nothing.
struct SoundDialogPlayer::Shared {
    std::atomic<bool> playing { false };
    std::mutex lock; // guards quit and ended
    std::condition_variable wake;
    bool quit = false;
    std::function<void()> ended;
};

SoundDialogPlayer::SoundDialogPlayer(std::function<SoundSink*()> sinkOf, std::function<void()> ended)
    : m_sinkOf(std::move(sinkOf))
    , m_shared(std::make_shared<Shared>())
{
    m_shared->ended = std::move(ended);
}

SoundDialogPlayer::~SoundDialogPlayer()
{
    Stop();
    // Taking the lock waits for a notification that is just calling `ended`; later ones find it
    // null.
    std::lock_guard lock(m_shared->lock);
    m_shared->ended = nullptr;
}

bool SoundDialogPlayer::playing() const
{
    return m_shared->playing.load();
}

void SoundDialogPlayer::Stop()
{
    // A thread whose Run has ended by itself is still joinable and must be joined, since Play
    // assigning to a joinable m_thread would terminate the program.
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_shared->lock);
        m_shared->quit = true;
    }
    m_shared->wake.notify_all();
    m_thread.join();
    m_shared->playing = false;
    std::lock_guard lock(m_shared->lock);
    // Left set, it would make the next Run leave at its first wait.
    m_shared->quit = false;
}

bool SoundDialogPlayer::Play(const std::filesystem::path& path)
{
    Stop();
    if (!m_sink && m_sinkOf)
        m_sink = m_sinkOf();
    if (!m_sink)
        return false;
    // Set before PlayFromStart, so that an end notification arriving at once is not overwritten by
    // a later true.
    m_shared->playing = true;
    std::weak_ptr<Shared> weak = m_shared;
    bool started = false;
    try {
        started = m_sink->PlayFromStart(path, [weak] {
            const std::shared_ptr<Shared> shared = weak.lock();
            if (!shared)
                return;
            shared->playing = false;
            std::lock_guard lock(shared->lock);
            if (shared->ended)
                shared->ended();
        });
    } catch (const std::exception& error) {
        msglog_add("sound dialog: playing %s failed: %s\n", path.string().c_str(), error.what());
    }
    if (!started) {
        m_shared->playing = false;
        return false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

void SoundDialogPlayer::Run()
{
    Shared& shared = *m_shared;
    try {
        int tail = kTailSteps;
        for (;;) {
            m_sink->Update();
            // The countdown moves only once the sound has ended, and the pass that notices the end
            // counts too: 20 steps mean 19 more waits of 20 ms, about 380 ms.
            if (!shared.playing && --tail <= 0)
                break;
            std::unique_lock lock(shared.lock);
            if (shared.wake.wait_for(lock, kMixStep, [&] { return shared.quit; }))
                break;
        }
        m_sink->StopAllSounds();
    } catch (const std::exception& error) {
        msglog_add("sound dialog: the play thread stopped: %s\n", error.what());
    }
    shared.playing = false;
}

} // namespace kv

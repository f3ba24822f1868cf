// Playing a project in the real program as a user does, with the Enter key:
// a 5-second project with stop flags at 1.5 s and 3.5 s plays to each flag
// in turn and shows that time's frame with the strip's position line on the
// flag; between them the strip follows the frames it shows; the last part is
// paused, and the position stays. The project plays at a quarter speed, so
// that the pause comes well before its end even when the test's key is slow
// to arrive on a busy machine (its last part lasts 6 s). Every frame is a
// whole new picture, so a frame shown at the wrong time shows.
#include "strip_project_gui.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kvtest;
using namespace kvtest::stripproject;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kEnd = 5000;

class PlaybackGui : public StripProjectGui {
protected:
    PlaybackGui()
        : StripProjectGui(10, { 1500, 3500 }, 0.25)
    {
    }

    // Enter as the user types it into the main window.
    void PressEnter()
    {
        const std::optional<xdo::WindowId> main = xdo::waitForWindow(display(), "^Kelvaro", 30s);
        ASSERT_TRUE(main);
        ASSERT_TRUE(xdo::activate(display(), *main));
        ASSERT_TRUE(xdo::key(display(), "Return"));
    }

    // What a screenshot shows: the position on the strip (from its line)
    // and the frame in the view; none when either cannot be told (a shot
    // taken while the window repainted).
    struct Seen {
        uint32_t position = 0;
        int frame = -1;
    };
    std::optional<Seen> Look(const std::string& shotName)
    {
        const QImage shot
            = xdo::screenshot(display(), m_folder / shotName).convertToFormat(QImage::Format_RGB32);
        if (shot.isNull())
            return std::nullopt;
        const StripOnScreen& s = *m_strip;
        const int y = s.rect.top() + 19;
        const int right = s.rect.right() + 1 - kv::kTimelineMenuButtonWidth;
        std::vector<int> dark;
        for (int x = s.rect.left() + s.scale.nameWidth + 2; x < right - 1; ++x)
            if (Inverted(shot.pixel(x, y)))
                dark.push_back(x);
        // The position line is 5 pixels wide.
        if (dark.size() != 5 || dark.back() - dark.front() != 4)
            return std::nullopt;
        const int lineX = dark[2] - s.rect.left();
        Seen seen;
        seen.position = uint32_t(std::max(0, (lineX - s.scale.nameWidth - 6) * 100 + 600) / 1200 * 100);
        for (int k = 0; k < m_frames && seen.frame < 0; ++k)
            if (samePixelsAt(shot, m_pictures[size_t(k)], m_framePlace))
                seen.frame = k;
        if (seen.frame < 0 || s.x(seen.position) - s.rect.left() != lineX)
            return std::nullopt;
        return seen;
    }

    // Enter on a still project at position 0. Right after start-up the
    // main window may not be active yet, and a key pressed then reaches no
    // active window, so no command takes it: a user who sees nothing move
    // clicks into the window and presses Enter again. A quarter speed takes
    // 6 s to the first flag, so a playback that started shows a later
    // position within that time.
    void StartPlaying()
    {
        for (int press = 0; press < 3; ++press) {
            if (press > 0) {
                // A click on the empty end of the main toolbar gives the
                // program its focus back, as a user's click would.
                const std::optional<xdo::WindowId> main = xdo::waitForWindow(display(), "^Kelvaro", 30s);
                ASSERT_TRUE(main);
                const QRect box = xdo::geometry(display(), *main);
                xdo::click(display(), QPoint(box.right() - 60, box.top() + 38));
            }
            PressEnter();
            const auto deadline = Clock::now() + 10s;
            while (Clock::now() < deadline) {
                const std::optional<Seen> seen = Look("starting.png");
                if (seen && seen->position > 0)
                    return;
                std::this_thread::sleep_for(100ms);
            }
        }
    }

    // Shots while the project plays from `from` towards `to`: each shows the
    // frame of the position on its strip (the two may be one step of 100 ms
    // apart, as the view and the strip repaint one after the other), the
    // positions never go back, and the strip moves on between shots.
    std::vector<uint32_t> FollowUntil(uint32_t from, uint32_t to, const std::string& name)
    {
        std::vector<uint32_t> positions;
        const auto deadline = Clock::now() + 60s;
        int n = 0;
        while (Clock::now() < deadline && (positions.empty() || positions.back() < to)) {
            const std::string shotName = name + "_" + std::to_string(++n % 50) + ".png";
            const std::optional<Seen> seen = Look(shotName);
            if (!seen)
                continue;
            const uint32_t p = seen->position;
            EXPECT_GE(p, from) << shotName;
            EXPECT_LE(p, to) << shotName;
            EXPECT_TRUE(seen->frame == FrameAt(p) || seen->frame == FrameAt(p + 100)
                || seen->frame == FrameAt(p >= 100 ? p - 100 : 0))
                << "the view shows frame " << seen->frame << " at " << p << " ms; see " << shotName;
            if (!positions.empty()) {
                EXPECT_GE(p, positions.back()) << "the position went back; see " << shotName;
            }
            positions.push_back(p);
            if (HasFailure())
                break;
        }
        return positions;
    }
};

TEST_F(PlaybackGui, TheProjectPlaysToEachFlagWithTheStripFollowingAndPauseKeepsThePosition)
{
    StartPlaying();
    ExpectShown({ 1500, {} }, "first_flag.png");
    ASSERT_FALSE(HasFailure());

    // The flag at the position is not the next one.
    PressEnter();
    const std::vector<uint32_t> seen = FollowUntil(1500, 3500, "to_second_flag");
    ASSERT_FALSE(HasFailure());
    ExpectShown({ 3500, {} }, "second_flag.png");
    std::vector<uint32_t> between;
    for (uint32_t p : seen)
        if (p > 1500 && p < 3500 && (between.empty() || between.back() != p))
            between.push_back(p);
    EXPECT_GE(between.size(), 2u) << "the strip did not follow the playback";

    // The last part is paused once the strip has moved on.
    PressEnter();
    std::optional<Seen> moved;
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline && !(moved && moved->position > 3500))
        moved = Look("playing_on.png");
    ASSERT_TRUE(moved && moved->position > 3500) << "the playback did not go on; see playing_on.png";
    PressEnter();
    std::optional<Seen> paused;
    std::optional<Seen> later;
    for (int tries = 0; tries < 100 && !(paused && later && paused->position == later->position); ++tries) {
        paused = Look("paused.png");
        std::this_thread::sleep_for(1s);
        later = Look("paused_later.png");
    }
    ASSERT_TRUE(paused && later) << "see paused.png";
    EXPECT_EQ(paused->position, later->position);
    EXPECT_GE(paused->position, moved->position);
    EXPECT_LT(paused->position, kEnd) << "the playback ran to the end instead of pausing";
    ExpectShown({ paused->position, {} }, "paused_view.png");
}

} // namespace

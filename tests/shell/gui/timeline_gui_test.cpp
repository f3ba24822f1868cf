// The timeline's flag strip as a user drives it in the real program on a
// desktop with a window manager: clicks and drags on the ruler move the play
// position (the marker on the strip) and the editing view shows the frame of
// that time; drags and Ctrl+clicks mark a time range; a right click, or a
// click on the menu button at the ruler's right end, opens the strip's menu,
// whose first item inserts a stop flag, which the user then drags to another
// time. The project has a whole new picture every 500 ms, so any frame shown
// at the wrong time shows.
// Screenshots stay in the test's output folder.
#include "strip_project_gui.h"
#include "support/gui/xdo.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using namespace kvtest;
using namespace kvtest::stripproject;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TimelineGui : public StripProjectGui {
protected:
    TimelineGui()
        : StripProjectGui(20)
    {
    }
};

TEST_F(TimelineGui, ClicksDragsAndCtrlClicksMoveThePositionAndMarkRanges)
{
    struct Gesture {
        const char* what;
        std::function<bool()> run;
        Expected expected;
    };
    const StripOnScreen& s = *m_strip;
    auto ctrl = [this](bool down) { return xdotool({ down ? "keydown" : "keyup", "ctrl" }); };
    const Gesture gestures[] = {
        { "a click on the ruler", [&] { return xdo::click(display(), s.at(2300)); }, { 2300, {} } },
        // The position line's cell is its handle: dragging it moves the
        // position and marks nothing.
        { "the position dragged by its handle", [&] { return xdo::drag(display(), s.at(2300), s.at(4100)); },
            { 4100, {} } },
        { "a drag along the ruler", [&] { return xdo::drag(display(), s.at(1000), s.at(3200)); },
            { 3200, { { 1000, 3200 } } } },
        { "a click that takes the range away", [&] { return xdo::click(display(), s.at(600)); },
            { 600, {} } },
        { "a Ctrl+drag leftwards",
            [&] { return ctrl(true) && xdo::drag(display(), s.at(5200), s.at(2700)) && ctrl(false); },
            { 2700, { { 2700, 5200 } } } },
        { "two Ctrl+clicks",
            [&] {
                return ctrl(true) && xdo::click(display(), s.at(1500)) && xdo::click(display(), s.at(6100))
                    && ctrl(false);
            },
            { 6100, { { 1500, 6100 } } } },
        { "a plain click after the range", [&] { return xdo::click(display(), s.at(4900)); }, { 4900, {} } },
    };
    int n = 0;
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        ASSERT_TRUE(g.run());
        ExpectShown(g.expected, "gesture_" + std::to_string(++n) + ".png");
        if (HasFailure())
            break;
    }
}

// Bands of rows of a menu's picture that hold text, top to bottom; the menu's
// frame is left out.
std::vector<std::pair<int, int>> TextBands(const QImage& menu)
{
    std::vector<std::pair<int, int>> bands; // first row, row after the last
    for (int y = 3; y < menu.height() - 3; ++y) {
        bool ink = false;
        for (int x = 4; x < menu.width() - 4 && !ink; ++x)
            ink = Ink(menu.pixel(x, y));
        if (ink && (bands.empty() || bands.back().second < y - 1))
            bands.push_back({ y, y + 1 });
        else if (ink)
            bands.back().second = y + 1;
    }
    return bands;
}

// Whether a band holds text of an enabled item (black, not greyed).
bool DarkText(const QImage& menu, std::pair<int, int> band)
{
    for (int y = band.first; y < band.second; ++y)
        for (int x = 4; x < menu.width() - 4; ++x)
            if (Luma(menu.pixel(x, y)) < 100)
                return true;
    return false;
}

TEST_F(TimelineGui, TheStripMenuInsertsAStopFlagThatTheUserDragsToAnotherTime)
{
    const StripOnScreen& s = *m_strip;
    ASSERT_TRUE(xdo::click(display(), s.at(3800), 3));
    const std::optional<xdo::WindowId> menu = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), m_windows);
    ASSERT_TRUE(menu) << "no menu after a right click on the strip";
    const QRect menuRect = xdo::geometry(display(), *menu);
    const QImage shot = xdo::steadyScreenshot(display(), menuRect, m_folder / "strip_menu.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_LT(std::abs(menuRect.left() - s.x(3800)), 8) << "the menu opens at the pointer";
    const QImage picture = shot.copy(menuRect).convertToFormat(QImage::Format_RGB32);

    // Nine items; with no action at the position, "Modify action..." and
    // "Rename frame label..." are greyed.
    const std::vector<std::pair<int, int>> bands = TextBands(picture);
    ASSERT_EQ(bands.size(), 9u) << "see strip_menu.png";
    const bool enabled[] = { true, true, false, true, false, true, true, true, true };
    for (size_t i = 0; i < bands.size(); ++i)
        EXPECT_EQ(DarkText(picture, bands[i]), enabled[i]) << "item " << i << "; see strip_menu.png";

    // "Insert stop flag" puts a red flag at the position the right click set.
    const int itemY = menuRect.top() + (bands[0].first + bands[0].second) / 2;
    ASSERT_TRUE(xdo::click(display(), { menuRect.left() + 40, itemY }));
    EXPECT_TRUE(xdo::waitUntilGone(display(), *menu));
    ASSERT_TRUE(xdo::click(display(), s.at(4900)));
    ExpectShown({ 4900, {} }, "flag_inserted.png");
    // A stop flag is a red triangle hanging from the ruler's top.
    auto flagAt = [&s](const QImage& shot, uint32_t t) {
        int red = 0;
        for (int y = s.rect.top() + 5; y <= s.rect.top() + 10; ++y)
            for (int x = s.x(t) - 4; x <= s.x(t) + 4; ++x) {
                const QRgb c = shot.pixel(x, y);
                red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
            }
        return red > 4;
    };
    EXPECT_TRUE(flagAt(xdo::screenshot(display(), m_folder / "flag_inserted.png"), 3800))
        << "no stop flag at 3800 ms; see flag_inserted.png";

    // The flag is dragged to another time; the position stays.
    ASSERT_TRUE(xdo::drag(display(), { s.x(3800), s.rect.top() + 8 }, s.at(2000)));
    ExpectShown({ 4900, {} }, "flag_moved.png");
    QImage moved;
    const auto deadline = Clock::now() + 30s;
    while (!(moved = xdo::screenshot(display(), m_folder / "flag_moved.png")).isNull() && !flagAt(moved, 2000)
        && Clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(flagAt(moved, 2000)) << "the flag is not at 2000 ms; see flag_moved.png";
    EXPECT_FALSE(flagAt(moved, 3800)) << "the flag stayed at 3800 ms; see flag_moved.png";

    // The button at the ruler's right end opens the same menu and leaves
    // the position alone.
    ASSERT_TRUE(xdo::click(display(), { s.rect.right() - 7, s.rect.top() + 12 }));
    const std::optional<xdo::WindowId> again = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), m_windows);
    ASSERT_TRUE(again) << "no menu from the strip's menu button";
    const QRect againRect = xdo::geometry(display(), *again);
    const QImage againShot = xdo::steadyScreenshot(display(), againRect, m_folder / "menu_button.png");
    ASSERT_FALSE(againShot.isNull());
    EXPECT_EQ(TextBands(againShot.copy(againRect).convertToFormat(QImage::Format_RGB32)).size(), 9u)
        << "see menu_button.png";
    ASSERT_TRUE(xdo::key(display(), "Escape"));
    EXPECT_TRUE(xdo::waitUntilGone(display(), *again));
    ExpectShown({ 4900, {} }, "menu_closed.png");
}

// Every undo and redo of a flag edit shows on the ruler at once: Ctrl+I,
// Ctrl+W and a flag dragged away are each taken back with Ctrl+Z and given
// again with Ctrl+Y, and the ruler then looks exactly as it did, without the
// play position moving in between.
TEST_F(TimelineGui, TheRulerShowsTheFlagsAsEachUndoAndRedoLeavesThem)
{
    const StripOnScreen& s = *m_strip;
    ASSERT_TRUE(xdo::click(display(), s.at(4900)));
    ExpectShown({ 4900, {} }, "flags_0_position.png");
    auto ruler = [&](const std::string& name) {
        return xdo::screenshot(display(), m_folder / name).copy(s.rect).convertToFormat(QImage::Format_RGB32);
    };
    // Waits until the ruler shows `want`; the last picture else.
    auto waitFor = [&](const QImage& want, const std::string& name) {
        QImage now;
        const auto deadline = Clock::now() + 30s;
        while ((now = ruler(name)) != want && Clock::now() < deadline)
            std::this_thread::sleep_for(200ms);
        return now == want;
    };
    auto changedFrom = [&](const QImage& before, const std::string& name) {
        QImage now;
        const auto deadline = Clock::now() + 30s;
        while ((now = ruler(name)) == before && Clock::now() < deadline)
            std::this_thread::sleep_for(200ms);
        return now;
    };
    const QImage bare = ruler("flags_1_bare.png");

    ASSERT_TRUE(xdo::key(display(), "ctrl+i"));
    const QImage flagged = changedFrom(bare, "flags_2_inserted.png");
    ASSERT_NE(flagged, bare) << "no stop flag; see flags_2_inserted.png";
    struct Step {
        const char* key;
        const QImage* shows;
        const char* shot;
    };
    const Step steps[] = {
        { "ctrl+z", &bare, "flags_3_insert_undone.png" },
        { "ctrl+y", &flagged, "flags_4_insert_redone.png" },
        { "ctrl+w", &bare, "flags_5_deleted.png" },
        { "ctrl+z", &flagged, "flags_6_delete_undone.png" },
        { "ctrl+y", &bare, "flags_7_delete_redone.png" },
        { "ctrl+z", &flagged, "flags_8_delete_undone_again.png" },
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(xdo::key(display(), step.key));
        EXPECT_TRUE(waitFor(*step.shows, step.shot)) << step.key << "; see " << step.shot;
    }

    // The flag dragged away (the position moved off it first, whose handle
    // would take the drag); Ctrl+Z puts it back, Ctrl+Y takes it there again.
    ASSERT_TRUE(xdo::click(display(), s.at(1000)));
    ExpectShown({ 1000, {} }, "flags_9_position.png");
    const QImage placed = ruler("flags_9_position.png");
    ASSERT_TRUE(xdo::drag(display(), { s.x(4900), s.rect.top() + 8 }, s.at(2000)));
    const QImage moved = changedFrom(placed, "flags_10_moved.png");
    ASSERT_NE(moved, placed) << "see flags_10_moved.png";
    ASSERT_TRUE(xdo::key(display(), "ctrl+z"));
    EXPECT_TRUE(waitFor(placed, "flags_11_move_undone.png")) << "see flags_11_move_undone.png";
    ASSERT_TRUE(xdo::key(display(), "ctrl+y"));
    EXPECT_TRUE(waitFor(moved, "flags_12_move_redone.png")) << "see flags_12_move_redone.png";
}

} // namespace

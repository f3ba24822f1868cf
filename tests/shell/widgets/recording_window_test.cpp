// The recording window on the offscreen platform: it shows only while a
// recording is armed or runs, its buttons act and follow the phase, and it
// goes beside the recorded area, or shrinks to the strip over a full screen.
#include "shell/widgets/recording_window.h"

#include "support/widget_test_app.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(RecordingWindow, ButtonsDriveTheRecordingAndFollowItsPhase)
{
    kvtest::widgetTestApp();
    // The window reads this variable through sources.phase and the three actions write it, so one
    // local stands in for the whole recorder. The lambdas hold it by reference, which is why it is
    // declared before the window and outlives it.
    RecordingPhase phase = RecordingPhase::Hidden;
    Rect area { 100, 100, 300, 200 };
    std::vector<std::string> done;
    RecordingWindow::Sources sources;
    sources.phase = [&] { return phase; };
    sources.area = [&] { return area; };
    sources.hotkeys = [] { return QStringLiteral("Start/Stop: Alt+S"); };
    RecordingWindow::Actions actions;
    actions.start = [&] {
        done.push_back("start");
        phase = RecordingPhase::Recording;
    };
    actions.pauseOrResume = [&] {
        done.push_back("pause");
        phase = phase == RecordingPhase::Recording ? RecordingPhase::Paused : RecordingPhase::Recording;
    };
    actions.stop = [&] {
        done.push_back("stop");
        phase = RecordingPhase::Hidden;
    };
    RecordingWindow window(sources, actions);
    auto* start = window.findChild<QPushButton*>(QStringLiteral("recordStart"));
    auto* pause = window.findChild<QPushButton*>(QStringLiteral("recordPause"));
    auto* stop = window.findChild<QPushButton*>(QStringLiteral("recordStop"));
    ASSERT_TRUE(start && pause && stop);

    window.Sync();
    EXPECT_FALSE(window.isVisible()) << "shown with nothing armed";
    phase = RecordingPhase::Armed;
    window.Sync();
    ASSERT_TRUE(window.isVisible());
    EXPECT_FALSE(window.compact());
    // Kept for two checks: the place beside the area now, and the height against the strip at the
    // end.
    const QRect at = window.geometry();
    // Rect holds edges while QRect takes a position and a size, so { 100, 100, 300, 200 } becomes
    // 200 wide and 100 high here.
    EXPECT_FALSE(at.intersects(QRect(100, 100, 200, 100))) << "over the recorded area";
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // Each row is one click and the state it must leave. The order matters, since every click
    // starts from the phase the one before it set: Recording, then Paused, then Recording again.
    // The text names what the next click would do, so Paused shows "Resume".
    const struct {
        QPushButton* button;
        bool start, pause, stop;
        const char* pauseText;
    } steps[] = {
        { start, false, true, true, "Pause" },
        { pause, false, true, true, "Resume" },
        { pause, false, true, true, "Pause" },
    };
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(pause->isEnabled());
    for (const auto& step : steps) {
        // No Sync() follows the click, so the window has to refresh its buttons itself after
        // running an action.
        step.button->click();
        EXPECT_EQ(start->isEnabled(), step.start);
        EXPECT_EQ(pause->isEnabled(), step.pause);
        EXPECT_EQ(stop->isEnabled(), step.stop);
        EXPECT_EQ(pause->text(), step.pauseText);
    }
    stop->click();
    EXPECT_FALSE(window.isVisible());
    // Resuming goes through pauseOrResume too, hence "pause" twice. The exact list also shows that
    // each click ran its action once.
    EXPECT_EQ(done, (std::vector<std::string> { "start", "pause", "pause", "stop" }));

    // Over the whole screen: the strip, in a corner.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // sources.area returns this variable afresh, so the window learns of the new area at the next
    // Sync().
    area = Rect::fromSize(screen.x(), screen.y(), screen.width(), screen.height());
    phase = RecordingPhase::Armed;
    window.Sync();
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.compact());
    EXPECT_LT(window.height(), at.height());
    EXPECT_TRUE(screen.contains(window.geometry()));
}

} // namespace
} // namespace kv

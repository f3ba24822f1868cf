// The GUI test harness on a plain window: the window manager frames and moves
// windows, xdotool drags and keys reach them, and screenshots show them.
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace {

using namespace kvtest;

TEST(GuiHarness, DragsAWindowByItsTitleBarAndClosesItWithTheWindowManagersKey)
{
    const std::filesystem::path folder = guiOutputFolder();
    std::string why;
    const auto display = GuiDisplay::start(folder, "1024x768x24", &why);
    ASSERT_TRUE(display) << why;
    const auto program
        = GuiProgram::start(display->name(), { KV_PLAIN_WINDOW_PROGRAM, "--title", "Harness check" }, folder);
    ASSERT_TRUE(program);
    const auto window = xdo::waitForWindow(display->name(), "^Harness check$", std::chrono::seconds(60));
    ASSERT_TRUE(window) << program->process().output();
    EXPECT_EQ(xdo::title(display->name(), *window), "Harness check");

    // The manager put a title bar above the client area.
    const QRect before = xdo::geometry(display->name(), *window);
    ASSERT_GT(before.top(), 5);
    const QImage shot = xdo::steadyScreenshot(display->name(), before, folder / "before.png");
    ASSERT_FALSE(shot.isNull());
    const QRect titleBar(before.left(), before.top() - 12, before.width(), 6);
    EXPECT_LT(shareNear(shot, titleBar, qRgb(0, 0, 0)), 0.5) << "no frame above the window";

    // Dragging the title bar moves the window by as much.
    const QPoint grip(before.center().x(), before.top() - 8);
    ASSERT_TRUE(xdo::drag(display->name(), grip, grip + QPoint(-60, 40)));
    // The manager moves the window as it handles the motion: wait for it.
    const QPoint expected = before.topLeft() + QPoint(-60, 40);
    QRect after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((after = xdo::geometry(display->name(), *window)).topLeft() != expected
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(after.topLeft() - before.topLeft(), QPoint(-60, 40));
    EXPECT_EQ(after.size(), before.size());

    ASSERT_TRUE(xdo::activate(display->name(), *window));
    ASSERT_TRUE(xdo::key(display->name(), "alt+F4"));
    EXPECT_EQ(program->process().waitForExit(std::chrono::seconds(60)), 0);
    EXPECT_TRUE(xdo::visibleWindowsOf(display->name(), program->pid()).empty());
}

} // namespace

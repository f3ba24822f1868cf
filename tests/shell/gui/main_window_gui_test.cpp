// Kelvo started as a user starts it, on a display with a window manager: the
// main window appears with its title, menu bar, toolbars, status bar and an
// empty workspace, its menus open from a click, and it ends cleanly when the
// window is closed. Screenshots stay in the test's output folder.
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace kvtest;

std::vector<std::string> kelvoCommand()
{
    return { KV_GUI_PROGRAM };
}

class MainWindowGui : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = guiOutputFolder();
        std::string why;
        m_display = GuiDisplay::start(m_folder, "1280x800x24", &why);
        ASSERT_TRUE(m_display) << why;
        m_kelvo = GuiProgram::start(m_display->name(), kelvoCommand(), m_folder);
        ASSERT_TRUE(m_kelvo) << "cannot start " << KV_GUI_PROGRAM;
    }

    std::string display() const { return m_display->name(); }

    // The main window, once it is the program's only visible window: the
    // splash picture, shown over it right after it appears, is closed by a
    // click as a user closes it.
    std::optional<xdo::WindowId> mainWindow()
    {
        if (!xdo::waitForWindow(display(), "^Kelvaro", std::chrono::seconds(60)))
            return std::nullopt;
        const auto splashUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<xdo::WindowId> shown;
        while ((shown = xdo::visibleWindowsOf(display(), m_kelvo->pid())).size() < 2
            && std::chrono::steady_clock::now() < splashUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The splash sits centred over the frame: the centre of either is on it.
        if (shown.size() == 2)
            xdo::click(display(), xdo::geometry(display(), shown.back()).center());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(display(), m_kelvo->pid());
            if (shown.size() == 1)
                return shown.front();
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::filesystem::path m_folder;
    std::unique_ptr<GuiDisplay> m_display;
    std::unique_ptr<GuiProgram> m_kelvo;
};

TEST_F(MainWindowGui, ShowsTitleBarsAndEmptyWorkspaceAndEndsWhenClosed)
{
    const auto window = mainWindow();
    ASSERT_TRUE(window) << "no window titled Kelvaro alone on the screen; the program wrote:\n"
                        << m_kelvo->process().output();
    EXPECT_EQ(xdo::title(display(), *window), "Kelvaro");

    const QRect frame = xdo::geometry(display(), *window);
    ASSERT_GE(frame.width(), 400);
    ASSERT_GE(frame.height(), 300);
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(frame)) << "the window runs off the screen";

    const QImage shot = xdo::steadyScreenshot(display(), frame, m_folder / "main_window.png");
    ASSERT_FALSE(shot.isNull()) << "the screen did not settle";
    shot.copy(frame).save(QString::fromStdString((m_folder / "main_window_only.png").string()));

    // The empty workspace: a large plain area in the middle of the window
    // (looked for in a central column, clear of bars docked at the sides).
    const QRect column(frame.left() + frame.width() / 5, frame.top(), frame.width() / 2, frame.height());
    const std::optional<QRect> workspace = tallestPlainBand(shot, column);
    ASSERT_TRUE(workspace);
    EXPECT_GE(workspace->height(), frame.height() * 35 / 100) << "no empty workspace";

    // Above it the menu bar (texts in its first rows) and the toolbar: pictures
    // across its width, greyed while their commands are not built yet.
    const QRect bars(frame.left(), frame.top(), frame.width(), workspace->top() - frame.top());
    EXPECT_GE(bars.height(), 40) << "no room for a menu bar and a toolbar";
    EXPECT_GE(darkPixels(shot, QRect(frame.left(), frame.top(), frame.width(), 24)), 40) << "no menu texts";
    const QRect toolbar(frame.left(), frame.top() + 28, frame.width(), workspace->top() - frame.top() - 28);
    EXPECT_GE(inkedColumns(shot, toolbar), 80) << "no toolbar pictures";
    // Below it at least the status bar.
    EXPECT_GE(frame.bottom() - workspace->bottom(), 18) << "no status bar";

    // A click on the first menu of the menu bar opens its pop-up right below.
    const std::vector<xdo::WindowId> before = xdo::visibleWindowsOf(display(), m_kelvo->pid());
    ASSERT_TRUE(xdo::activate(display(), *window));
    ASSERT_TRUE(xdo::click(display(), frame.topLeft() + QPoint(18, 10)));
    const auto popup = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), before);
    ASSERT_TRUE(popup) << "no menu opened";
    EXPECT_NE(xdo::property(display(), *popup, "_NET_WM_WINDOW_TYPE").find("MENU"), std::string::npos);
    const QRect menu = xdo::geometry(display(), *popup);
    EXPECT_NEAR(menu.left(), frame.left(), 40);
    EXPECT_GT(menu.top(), frame.top());
    EXPECT_LT(menu.top(), frame.top() + 60);
    const QImage open = xdo::steadyScreenshot(display(), menu, m_folder / "menu_open.png");
    EXPECT_GE(darkPixels(open, menu), 40) << "the menu shows no items";
    ASSERT_TRUE(xdo::key(display(), "Escape"));
    EXPECT_TRUE(xdo::waitUntilGone(display(), *popup));

    // Closing the window through the window manager ends the program cleanly.
    ASSERT_TRUE(xdo::activate(display(), *window));
    ASSERT_TRUE(xdo::key(display(), "alt+F4"));
    const std::optional<int> code = m_kelvo->process().waitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(code) << "still running after its window was closed";
    EXPECT_EQ(*code, 0);
    EXPECT_FALSE(sanitizerReported(m_kelvo->process().output())) << m_kelvo->process().output();
}

} // namespace

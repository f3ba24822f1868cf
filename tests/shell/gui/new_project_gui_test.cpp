// File > New used as a user uses it: the project's root folder chosen with
// the first page's Browse button and accepted there with one Return (the
// browser starts in the root folder, not in the project's folder, which is
// not made yet and which it would refuse). That Return belongs to the folder
// browser alone: the wizard stays on its first page, and each Return of the
// user's own then goes on by one page. Also under GNOME's theme, where Return
// presses the button with the keyboard focus (a capture mode's radio button
// here) rather than the dialog's default one. Screenshots stay in the test's
// output folder.
#include "recorded_project.h"

#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The desktop's theme Kelvo runs with: Qt's own, or GNOME's.
struct ThemeCase {
    const char* name;
    const char* theme; // QT_QPA_PLATFORMTHEME
};

void PrintTo(const ThemeCase& c, std::ostream* out)
{
    *out << c.name;
}

class NewProjectGui : public ProjectObjectsTest, public testing::WithParamInterface<ThemeCase> { };

// The window's title once it is no longer `from` (for up to 30 s).
std::string TitleAfter(const std::string& display, xdo::WindowId window, const std::string& from)
{
    const auto deadline = Clock::now() + 30s;
    std::string now = xdo::title(display, window);
    while (now == from && Clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        now = xdo::title(display, window);
    }
    return now;
}

TEST_P(NewProjectGui, ReturnInTheFolderBrowserStaysWithTheBrowser)
{
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir work;
    const fs::path project = SaveFixtureProject(work.path(), "demo");
    ASSERT_FALSE(project.empty());
    const fs::path out = guiOutputFolder();
    StartedProgram started = StartWithProject(out, project, { { "QT_QPA_PLATFORMTHEME", GetParam().theme } });
    ASSERT_TRUE(started) << started.error;
    const std::string d = started.display->name();
    GuiProgram& kelvo = *started.program;

    // The user's documents folder, where the wizard puts projects.
    fs::create_directories(kelvo.home() / "Documents");
    const auto wizard = PressUntilWindow(d, kelvo.pid(), "ctrl+n", "^Create new project$");
    ASSERT_TRUE(wizard) << kelvo.process().output();
    ASSERT_TRUE(xdo::activate(d, *wizard));
    for (const char* letter : { "b", "r", "o", "w", "s", "e", "d" })
        ASSERT_TRUE(xdo::key(d, letter));

    // Browse (Alt+B), then Return in the browser.
    ASSERT_TRUE(xdo::key(d, "alt+b"));
    const auto browser = xdo::waitForWindow(d, "^Choose project root directory$", 30s);
    ASSERT_TRUE(browser) << "Alt+B opened no folder browser";
    ASSERT_TRUE(xdo::activate(d, *browser));
    xdo::steadyScreenshot(d, xdo::geometry(d, *browser), out / "folder_browser.png");
    ASSERT_TRUE(xdo::key(d, "Return"));
    const bool gone = xdo::waitUntilGone(d, *browser, 10s);
    xdo::screenshot(d, out / "after_return.png");
    ASSERT_TRUE(gone) << "Return did not accept the folder (see after_return.png)";

    // The user's own Return now goes on by one page, and the next by one
    // more: a Return that reached the wizard from the browser would have
    // moved it on before them.
    EXPECT_EQ(xdo::title(d, *wizard), "Create new project");
    ASSERT_TRUE(xdo::activate(d, *wizard));
    ASSERT_TRUE(xdo::key(d, "Return"));
    EXPECT_EQ(TitleAfter(d, *wizard, "Create new project"), "Choose capture mode");
    xdo::screenshot(d, out / "capture_mode_page.png");
    ASSERT_TRUE(xdo::key(d, "Down"));
    ASSERT_TRUE(xdo::key(d, "Down"));
    ASSERT_TRUE(xdo::key(d, "Return"));
    EXPECT_EQ(TitleAfter(d, *wizard, "Choose capture mode"), "Capture full screen");
    xdo::screenshot(d, out / "finish_page.png");

    // Escape gives the wizard up.
    ASSERT_TRUE(xdo::key(d, "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(d, *wizard)) << "Escape did not close the wizard";
    EXPECT_EQ(CloseCleanly(d, kelvo), "");
}

INSTANTIATE_TEST_SUITE_P(Themes, NewProjectGui,
    testing::Values(ThemeCase { "Qt", "" }, ThemeCase { "Gnome", "gnome" }),
    [](const testing::TestParamInfo<ThemeCase>& info) { return std::string(info.param.name); });

} // namespace

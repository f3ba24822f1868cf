// Giving a recording up as a user does: File > New, the wizard finished,
// then Stop in the recording window before anything was recorded. The
// program is as it was before: the project folder the wizard made is gone,
// the title is the frame's own, and the open project exports again. On a
// Wayland desktop whose portal binds no hotkey, offers no single windows and
// leaves its chooser open (a stand-in portal on a private bus), nothing asks
// about hotkeys, the window mode is off, and Stop while the desktop still
// asks gives the recording up the same way. Screenshots stay in the test's
// output folder.
#include "recorded_project.h"

#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/launched_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/private_session_bus.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class GiveUpGui : public ProjectObjectsTest {
protected:
    // A recorded project, work/shown/shown.kvr.
    fs::path MakeProject()
    {
        widgetTestApp();
        FakeAppServices services;
        ScopedAppServices installed(services);
        return RecordProject(m_work.path());
    }

    // Waits until the window's title matches.
    bool WaitForTitle(const std::string& display, xdo::WindowId window, const std::string& title)
    {
        const auto deadline = Clock::now() + 30s;
        while (xdo::title(display, window) != title) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    // File > New, the project named, the mode page reached: the wizard.
    std::optional<xdo::WindowId> NewProject(const std::string& display, int pid, const std::string& name)
    {
        const auto wizard = PressUntilWindow(display, pid, "ctrl+n", "^Create new project$");
        if (!wizard || !xdo::activate(display, *wizard))
            return std::nullopt;
        for (char c : name)
            if (!xdo::key(display, std::string(1, c)))
                return std::nullopt;
        if (!xdo::key(display, "Return") || !WaitForTitle(display, *wizard, "Choose capture mode"))
            return std::nullopt;
        return wizard;
    }

    // Waits until the path is gone.
    static bool WaitUntilRemoved(const fs::path& path)
    {
        const auto deadline = Clock::now() + 30s;
        while (fs::exists(path) && Clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        return !fs::exists(path);
    }

    // Stop in the bottom row of the recording window (time and three
    // buttons, a quarter of the width each); true once the window went.
    bool PressStop(const std::string& display, xdo::WindowId control, const fs::path& shot)
    {
        const QRect at = xdo::geometry(display, control);
        xdo::steadyScreenshot(display, at, shot);
        return xdo::click(display, QPoint(at.left() + at.width() * 7 / 8, at.bottom() - 14))
            && xdo::waitUntilGone(display, control);
    }

    TempDir m_work;
    fs::path m_out = guiOutputFolder();
};

TEST_F(GiveUpGui, AStopBeforeTheStartLeavesEverythingAsBefore)
{
    StartedProgram started = StartWithProject(m_out, MakeProject());
    ASSERT_TRUE(started) << started.error;
    const std::string display = started.display->name();
    GuiProgram& kelvo = *started.program;

    const auto wizard = NewProject(display, kelvo.pid(), "gaveup");
    ASSERT_TRUE(wizard) << "no wizard";
    ASSERT_TRUE(xdo::key(display, "Down"));
    ASSERT_TRUE(xdo::key(display, "Down"));
    ASSERT_TRUE(xdo::key(display, "Return"));
    ASSERT_TRUE(WaitForTitle(display, *wizard, "Capture full screen"));
    ASSERT_TRUE(xdo::key(display, "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display, *wizard)) << "Finish did not close the wizard";
    const fs::path folder = kelvo.home() / "Documents" / "gaveup";
    EXPECT_TRUE(fs::is_directory(folder)) << "the wizard made no project folder";

    const auto control = xdo::waitForWindow(display, "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window";
    ASSERT_TRUE(PressStop(display, *control, m_out / "give_up_armed.png")) << "Stop did not give it up";

    // The frame is back under its own title, the folder is gone.
    const auto main = xdo::waitForWindow(display, "^Kelvaro");
    ASSERT_TRUE(main) << "the main window did not come back";
    const auto titled = Clock::now() + 30s;
    while (xdo::title(display, *main).find("gaveup") != std::string::npos && Clock::now() < titled)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(xdo::title(display, *main).find("gaveup"), std::string::npos) << xdo::title(display, *main);
    EXPECT_TRUE(WaitUntilRemoved(folder)) << "the empty project folder stays behind";

    // The open project exports again.
    const auto exportDialog = PressUntilWindow(display, kelvo.pid(), "ctrl+e", "^Export SWF$");
    xdo::screenshot(display, m_out / "give_up_export.png");
    ASSERT_TRUE(exportDialog) << "Export SWF stays disabled after the give-up";
    ASSERT_TRUE(xdo::activate(display, *exportDialog));
    ASSERT_TRUE(xdo::key(display, "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(display, *exportDialog));
    EXPECT_EQ(CloseCleanly(display, kelvo), "");
}

TEST_F(GiveUpGui, ADesktopThatBindsNoHotkeyAndStillAsksWhatToShare)
{
    std::string why;
    const auto bus = PrivateSessionBus::start(&why);
    ASSERT_TRUE(bus) << why;
    const auto portal = LaunchedProgram::start(
        { KV_STANDIN_PORTAL, bus->address(), "--source-types", "1" }, {}, m_out / "standin_portal.log");
    ASSERT_TRUE(portal) << "the stand-in portal did not start";
    const auto ready = Clock::now() + 60s;
    while (portal->output().find("ready") == std::string::npos && portal->running() && Clock::now() < ready)
        std::this_thread::sleep_for(20ms);
    ASSERT_NE(portal->output().find("ready"), std::string::npos) << portal->output();

    auto display = GuiDisplay::start(m_out, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;
    const std::string name = display->name();
    auto kelvo = GuiProgram::start(name, { KV_GUI_PROGRAM }, m_out,
        { { "SDL_AUDIODRIVER", "dummy" }, { "XDG_SESSION_TYPE", "wayland" },
            { "DBUS_SESSION_BUS_ADDRESS", bus->address() } });
    ASSERT_TRUE(kelvo);
    ASSERT_TRUE(xdo::waitForWindow(name, "^Kelvaro")) << kelvo->process().output();

    // The window mode is off: the first choice that works is taken.
    const auto wizard = NewProject(name, kelvo->pid(), "asking");
    ASSERT_TRUE(wizard) << "no wizard (a message box over the frame?)";
    xdo::steadyScreenshot(name, xdo::geometry(name, *wizard), m_out / "mode_without_windows.png");
    // Next waits for the portal's answer.
    EXPECT_EQ(
        xdo::keyUntilTitleChanges(name, *wizard, "Return", "Choose capture mode"), "Capture from rectangle")
        << "the window mode was taken";
    ASSERT_TRUE(xdo::key(name, "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(name, *wizard));

    // Full screen: Finish closes, with no message about the hotkeys.
    const auto second = NewProject(name, kelvo->pid(), "asking");
    ASSERT_TRUE(second) << "no wizard (a message box over the frame?)";
    ASSERT_TRUE(xdo::key(name, "Down"));
    ASSERT_EQ(
        xdo::keyUntilTitleChanges(name, *second, "Return", "Choose capture mode"), "Capture full screen");
    xdo::steadyScreenshot(name, xdo::geometry(name, *second), m_out / "finish_unbound_hotkeys.png");
    ASSERT_TRUE(xdo::key(name, "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(name, *second)) << "Finish did not close the wizard";
    const auto control = xdo::waitForWindow(name, "^Kelvaro recording$");
    ASSERT_TRUE(control) << "no recording window to start with";
    for (xdo::WindowId w : xdo::visibleWindowsOf(name, kelvo->pid()))
        EXPECT_EQ(w, *control) << "another window (a message?) shows: " << xdo::title(name, w);
    const QRect at = xdo::geometry(name, *control);
    xdo::steadyScreenshot(name, at, m_out / "window_unbound_hotkeys.png");

    // Start: the desktop asks what to share and does not answer. The window
    // does not claim to record meanwhile.
    ASSERT_TRUE(xdo::click(name, QPoint(at.left() + at.width() * 3 / 8, at.bottom() - 14)));
    const auto asked = Clock::now() + 60s;
    while (portal->output().find("Start") == std::string::npos && Clock::now() < asked)
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(portal->output().find("Start"), std::string::npos) << portal->output();
    const QImage waiting = xdo::steadyScreenshot(name, at, m_out / "window_waiting.png");
    int red = 0;
    for (int y = 0; y < waiting.height(); ++y)
        for (int x = 0; x < waiting.width(); ++x) {
            const QRgb p = waiting.pixel(x, y);
            red += qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
        }
    EXPECT_LE(red, 20) << "\"Recording\" shows before the screen came";
    ASSERT_TRUE(PressStop(name, *control, m_out / "give_up_waiting.png")) << "Stop did not give it up";
    const auto main = xdo::waitForWindow(name, "^Kelvaro$");
    EXPECT_TRUE(main) << "the frame did not come back under its own title";
    EXPECT_TRUE(WaitUntilRemoved(kelvo->home() / "Documents" / "asking")) << "the empty project folder stays";
    // The desktop's question stays open: one message says so, and how to
    // close it.
    ASSERT_TRUE(main);
    const auto message = xdo::waitForNewWindowOf(name, kelvo->pid(), { *main });
    ASSERT_TRUE(message) << "no word of the desktop's question left open";
    xdo::steadyScreenshot(name, xdo::geometry(name, *message), m_out / "question_open.png");
    ASSERT_TRUE(xdo::activate(name, *message));
    ASSERT_TRUE(xdo::key(name, "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(name, *message)) << "the message stays";

    EXPECT_EQ(CloseCleanly(name, *kelvo), "");
    const std::string log = FileBytes(kelvo->home() / ".local/share/Kelvo/kelvo.log");
    EXPECT_NE(log.find("not bound by the desktop"), std::string::npos) << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    EXPECT_NE(log.find("recording: given up while it was starting"), std::string::npos) << log;
}

} // namespace

// A second start with a project hands the project to the running Kelvo and
// ends, on every desktop we test, natively or through its X server: the
// running one opens the project (its frame's title then names it). Also
// while the running one shows a box at its start (the desktop refused to
// put back the effects a recording left off), which waits on the user. And
// for a project whose name holds control characters, which are as legal in
// a name as any other.
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/launched_program.h"
#include "support/gui/xdo.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/wayland/sway_user.h"
#include "support/wayland/wayland_desktop.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Desktop { X11, Sway, Gnome, Kde };

struct HandOverCase {
    const char* name;
    Desktop desktop;
    bool xwayland = false; // Kelvo through the desktop's X server
    bool startUpBox = false; // the running one shows a box at its start
    const char* project = "handed"; // the project's name
};

void PrintTo(const HandOverCase& c, std::ostream* out)
{
    *out << c.name;
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

class HandOverGui : public testing::TestWithParam<HandOverCase> { };

TEST_P(HandOverGui, ASecondStartHandsItsProjectToTheRunningOne)
{
    const HandOverCase& c = GetParam();
    const fs::path out = guiOutputFolder();
    std::string why;
    auto display = GuiDisplay::start(out, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;

    // The desktop, and Kelvo's environment on it.
    TempDir desktopFolder;
    std::unique_ptr<WaylandDesktop> desktop;
    switch (c.desktop) {
    case Desktop::X11:
        break;
    case Desktop::Sway:
        desktop
            = WaylandDesktop::start(desktopFolder.path(), KV_SHM_CAST_PRELOAD, &why, "1280x720", c.xwayland);
        break;
    case Desktop::Gnome:
        desktop = WaylandDesktop::startGnome(desktopFolder.path(), &why, "1280x720", c.xwayland);
        break;
    case Desktop::Kde:
        desktop = WaylandDesktop::startKde(desktopFolder.path(), &why, false, c.xwayland);
        break;
    }
    ASSERT_TRUE(c.desktop == Desktop::X11 || desktop) << "the desktop did not start: " << why;
    std::string x11 = display->name();
    std::map<std::string, std::string> env { { "SDL_AUDIODRIVER", "dummy" } };
    if (desktop) {
        const auto& client = desktop->clientEnvironment();
        x11 = desktop->x11Display();
        env.insert(
            { { "XDG_SESSION_TYPE", "wayland" }, { "XDG_CURRENT_DESKTOP", client.at("XDG_CURRENT_DESKTOP") },
                { "WAYLAND_DISPLAY", client.at("XDG_RUNTIME_DIR") + "/" + client.at("WAYLAND_DISPLAY") },
                { "QT_QPA_PLATFORM", "" }, { "DBUS_SESSION_BUS_ADDRESS", desktop->busAddress() },
                { "DISPLAY", x11 } });
        if (client.count("SWAYSOCK"))
            env["SWAYSOCK"] = client.at("SWAYSOCK");
    }
    const fs::path home = out / "home";
    if (c.startUpBox) {
        // A recording of an earlier run left GNOME's animations off, and
        // the desktop refuses to put them back.
        const fs::path bin = out / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "gsettings")
            << "#!/bin/sh\necho \"$*\" >> '" << (out / "gsettings.log").string() << "'\nexit 1\n";
        fs::permissions(bin / "gsettings", fs::perms::owner_all);
        env["PATH"]
            = bin.string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        env["XDG_CURRENT_DESKTOP"] = "GNOME";
        fs::create_directories(home / ".local/share/Kelvo");
        std::ofstream(home / ".local/share/Kelvo/desktop_effects_off") << "Desktop GNOME\nAllEffects 1\n";
    }
    const fs::path ini = home / ".config/MORVANE/Kelvo.ini";

    // The project to hand over.
    fs::path project;
    {
        widgetTestApp();
        FakeAppServices services;
        ScopedAppServices installed(services);
        project = SaveFixtureProject(out / "projects", c.project);
    }
    ASSERT_FALSE(project.empty());

    // The running one: registered once it wrote `one`.
    auto first = GuiProgram::start(display->name(), { KV_GUI_PROGRAM }, out, env);
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitFor([&] { return FileBytes(ini).find("one=") != std::string::npos; }, 120s))
        << "the running one did not register\n"
        << first->process().output();
    if (c.startUpBox) {
        // Its box is up: a small window of its own besides the frame.
        const bool boxUp = waitFor(
            [&] {
                for (xdo::WindowId w : xdo::visibleWindowsOf(x11, first->pid())) {
                    const QRect r = xdo::geometry(x11, w);
                    if (xdo::title(x11, w) == "Kelvaro" && r.width() < 800 && r.height() < 400)
                        return true;
                }
                return false;
            },
            120s);
        xdo::screenshot(display->name(), out / "box.png");
        ASSERT_TRUE(boxUp) << "no box at the start\n" << FileBytes(out / "gsettings.log");
    }

    // The second start hands the project over and ends.
    std::map<std::string, std::string> secondEnv = privateDesktopEnvironment(display->name(), home);
    for (const auto& [key, value] : env)
        secondEnv[key] = value;
    auto second = LaunchedProgram::start({ KV_GUI_PROGRAM, project.string() }, secondEnv, out / "second.log");
    ASSERT_TRUE(second);
    const std::optional<int> ended = second->waitForExit(120s);
    EXPECT_EQ(ended, std::optional<int>(0)) << "the second start did not end\n" << second->output();
    if (!ended)
        second->stop();
    // The running one shows the project: its frame's title names it.
    auto projectShown = [&] {
        if (c.desktop == Desktop::Sway && !c.xwayland) {
            for (const auto& [title, window] : swayWindows(*desktop))
                if (title.rfind("Kelvaro - [handed]", 0) == 0)
                    return true;
            return false;
        }
        return xdo::waitForWindow(x11, "^Kelvaro - \\[hand.*\\]", 1s).has_value();
    };
    EXPECT_TRUE(waitFor(projectShown, 120s)) << "the running one did not open the project\n"
                                             << first->process().output();
    if (c.desktop == Desktop::X11)
        xdo::screenshot(display->name(), out / "handed.png");
    first->process().stop();
}

INSTANTIATE_TEST_SUITE_P(Desktops, HandOverGui,
    testing::Values(HandOverCase { "X11", Desktop::X11 },
        HandOverCase { "X11WithABox", Desktop::X11, false, true }, HandOverCase { "Sway", Desktop::Sway },
        HandOverCase { "GnomeWithABox", Desktop::Gnome, true, true },
        HandOverCase { "Kde", Desktop::Kde, true },
        HandOverCase { "X11ControlCharacters", Desktop::X11, false, false, "hand\x1B[1m\tover" }),
    [](const testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

} // namespace

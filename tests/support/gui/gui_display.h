// GuiDisplay: a private X display for tests and benchmarks that drive real
// windows: an Xvfb of its own with the openbox window manager on it, so that
// top-level windows get frames, focus and stacking as on a desktop.
// start() returns once the window manager has announced itself on the root
// window (_NET_SUPPORTING_WM_CHECK), or none after the time-out. The window
// manager and then the server are stopped when the object goes.
// Header-only so that benchmark programs can use it without the test library.
#pragma once

#include "support/gui/launched_program.h"
#include "support/xvfb_server.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace kvtest {

class GuiDisplay {
public:
    // Screen size and depth as Xvfb takes it; the window manager's log and
    // its home folder go into `folder`, which must exist. On failure, `why`
    // (when given) says what did not start.
    static std::unique_ptr<GuiDisplay> start(const std::filesystem::path& folder,
        const std::string& screen = "1280x800x24", std::string* why = nullptr)
    {
        // A server that reported its display and then refused the window
        // manager is started anew (seen while many test displays start at
        // once); anything else that fails is reported at once.
        std::string failed;
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool again = false;
            if (auto display = startOnce(folder, screen, failed, again))
                return display;
            if (!again)
                break;
        }
        if (why)
            *why = failed;
        return nullptr;
    }

    ~GuiDisplay()
    {
        m_wm.reset();
        m_xvfb.reset();
    }
    GuiDisplay(const GuiDisplay&) = delete;
    GuiDisplay& operator=(const GuiDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::string& name() const { return m_xvfb->displayName(); }

private:
    GuiDisplay() = default;

    static std::unique_ptr<GuiDisplay> startOnce(
        const std::filesystem::path& folder, const std::string& screen, std::string& why, bool& again)
    {
        auto fail = [&why](const std::string& text) {
            why = text;
            return nullptr;
        };
        std::unique_ptr<GuiDisplay> display(new GuiDisplay);
        display->m_xvfb = XvfbServer::start(screen);
        if (!display->m_xvfb)
            return fail("Xvfb did not start");
        const std::string name = display->m_xvfb->displayName();
        const std::filesystem::path home = folder / "wm-home";
        std::filesystem::create_directories(home);
        display->m_wm = LaunchedProgram::start({ "openbox", "--sm-disable" },
            { { "DISPLAY", name }, { "HOME", home.string() },
                { "XDG_CONFIG_HOME", (home / ".config").string() } },
            folder / "openbox.log");
        if (!display->m_wm)
            return fail("openbox could not be started (is it installed?)");
        // A guard against a hang only: on a busy machine openbox takes its time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!display->windowManagerReady(folder)) {
            if (!display->m_wm->running()) {
                const std::string output = display->m_wm->output();
                again = output.find("Failed to open the display") != std::string::npos;
                return fail("openbox ended: " + output);
            }
            if (std::chrono::steady_clock::now() > deadline)
                return fail("openbox did not announce itself within 5 minutes");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return display;
    }

    // The root window names the manager's check window once it runs.
    bool windowManagerReady(const std::filesystem::path& folder)
    {
        const std::filesystem::path out = folder / "xprop-root.txt";
        auto xprop = LaunchedProgram::start(
            { "xprop", "-display", name(), "-root", "_NET_SUPPORTING_WM_CHECK" }, {}, out);
        if (!xprop || xprop->waitForExit(std::chrono::seconds(10)) != 0)
            return false;
        return xprop->output().find("window id") != std::string::npos;
    }

    std::unique_ptr<XvfbServer> m_xvfb;
    std::unique_ptr<LaunchedProgram> m_wm;
};

} // namespace kvtest

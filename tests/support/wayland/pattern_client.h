// PatternClient: the pattern window (tests/programs/pattern_window.cpp) on a
// WaylandDesktop, driven step by step: show(n) asks for step n and returns
// once the window has painted it at full-screen size; redraw() paints the
// step shown again; hasFocus() tells whether it has the keyboard focus.
// Header-only.
#pragma once

#include "support/gui/launched_program.h"
#include "support/program_progress.h"
#include "support/wayland/wayland_desktop.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace kvtest {

class PatternClient {
public:
    // Starts the window and waits until it shows step 0; none on failure,
    // with the reason in why. windowed: a normal window rather than a full
    // screen one (which a desktop shows above all others), without
    // decorations of its own (so that it shows its picture from the
    // screen's corner where the desktop gives it the whole screen); size
    // ("WxH"): a normal window of that size, which the desktop places.
    static std::unique_ptr<PatternClient> start(const WaylandDesktop& desktop,
        const std::filesystem::path& program, const std::filesystem::path& folder, std::string* why,
        bool animate = false, bool windowed = false, const std::string& size = {})
    {
        std::unique_ptr<PatternClient> client(new PatternClient);
        client->m_steps = folder / "pattern-steps";
        client->m_shown = folder / "pattern-shown";
        client->m_focus = folder / "pattern-focus";
        std::ofstream(client->m_steps) << "0 0";
        std::vector<std::string> args { "setpriv", "--pdeathsig", "SIGTERM", program.string(), "--steps",
            client->m_steps.string(), "--shown", client->m_shown.string(), "--focus",
            client->m_focus.string() };
        std::map<std::string, std::string> env = desktop.clientEnvironment();
        if (animate)
            args.push_back("--animate");
        if (windowed) {
            args.push_back("--windowed");
            env["QT_WAYLAND_DISABLE_WINDOWDECORATION"] = "1";
        } else if (!size.empty()) {
            args.push_back("--windowed");
        }
        if (!size.empty())
            args.insert(args.end(), { "--size", size });
        client->m_program = LaunchedProgram::start(args, env, folder / "pattern-window.log");
        if (!client->m_program) {
            *why = "the pattern window could not be started";
            return nullptr;
        }
        if (!animate && !client->waitShown()) {
            *why = "the pattern window did not show its first picture: " + client->m_program->output();
            return nullptr;
        }
        return client;
    }

    // Asks for step n; true once it is painted.
    bool show(int step)
    {
        m_step = step;
        return ask();
    }

    // Paints the step shown again (the same picture, a new frame for the
    // compositor); true once it is painted.
    bool redraw()
    {
        ++m_drawing;
        return ask();
    }

    bool running() { return m_program->running(); }

    // Whether the window has the keyboard focus now.
    bool hasFocus() const
    {
        std::ifstream focus(m_focus);
        char state = '0';
        focus >> state;
        return state == '1';
    }

private:
    PatternClient() = default;

    bool ask()
    {
        {
            std::ofstream steps(m_steps.string() + ".new");
            steps << m_step << ' ' << m_drawing;
        }
        std::filesystem::rename(m_steps.string() + ".new", m_steps);
        return waitShown();
    }

    bool waitShown()
    {
        // The time counts while the client is idle: a loaded machine only
        // slows it.
        ProgramProgress progress(m_program->pid(), std::chrono::seconds(30), std::chrono::minutes(3));
        while (!progress.expired() && m_program->running()) {
            std::ifstream shown(m_shown);
            std::stringstream text;
            text << shown.rdbuf();
            if (shown && text.str() == std::to_string(m_step) + ' ' + std::to_string(m_drawing))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::filesystem::path m_steps, m_shown, m_focus;
    int m_step = 0;
    int m_drawing = 0;
    std::unique_ptr<LaunchedProgram> m_program;
};

} // namespace kvtest

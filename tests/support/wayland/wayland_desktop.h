// WaylandDesktop: a private headless Wayland desktop for tests and benchmarks
// of the screen cast: a session bus, the sway compositor with one headless
// output, PipeWire with its session manager, and the desktop portal with its
// wlroots backend (told never to ask which output to share), all on a
// runtime folder of their own. start() returns once the portal answers for
// ScreenCast, or none after generous time-outs, with the reason in `why`.
// The programs are stopped strictly by the process ids it started, newest
// first; anything the bus started on its own is asked for by pid before the
// bus goes; and each is told to end should the test process die first.
// Header-only so that benchmark programs can use it.
//
// Two things of this machine are worked around: the compositor refuses to
// run as root, so it runs as `nobody` (through setpriv) in a folder it owns;
// and without a GPU the portal backend would refuse to cast, so it runs with
// a small preload library of ours (shm_cast_preload.c) that lets it fall
// back to shared-memory buffers.
#pragma once

#include "support/gui/launched_program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvtest {

class WaylandDesktop {
public:
    // The output's size.
    static constexpr int kWidth = 1280, kHeight = 720;

    // folder: for logs and the desktop's home; must exist. preloadLibrary:
    // the built shm_cast_preload library.
    static std::unique_ptr<WaylandDesktop> start(const std::filesystem::path& folder,
        const std::filesystem::path& preloadLibrary, std::string* why = nullptr,
        const std::string& outputMode = "1280x720")
    {
        namespace fs = std::filesystem;
        std::unique_ptr<WaylandDesktop> desktop(new WaylandDesktop);
        WaylandDesktop& d = *desktop;
        auto fail = [&](const std::string& text) {
            if (why)
                *why = text + d.logs();
            return nullptr;
        };
        d.m_folder = folder;
        std::error_code ec;
        d.m_runtime = folder / "runtime";
        fs::create_directories(d.m_runtime, ec);
        fs::permissions(d.m_runtime, fs::perms::owner_all, fs::perm_options::replace, ec);
        const fs::path home = folder / "home";
        for (const char* sub : { ".config/xdg-desktop-portal-wlr", ".local/share", ".local/state", ".cache" })
            fs::create_directories(home / sub, ec);
        {
            std::ofstream config(home / ".config/xdg-desktop-portal-wlr/config");
            config << "[screencast]\nchooser_type=none\noutput_name=HEADLESS-1\nmax_fps=30\n";
        }
        // The compositor's own folder: reachable by its user, even when the
        // test's folder is private to root.
        char swayTemplate[] = "/tmp/kv-sway-XXXXXX";
        if (!mkdtemp(swayTemplate))
            return fail("no folder for the compositor");
        d.m_swayRuntime = swayTemplate;
        {
            std::ofstream config(d.m_swayRuntime / "config");
            config << "output HEADLESS-1 mode " << outputMode << " position 0,0\n"
                   << "xwayland disable\ndefault_border none\n";
        }
        const bool root = geteuid() == 0;
        if (root
            && (chown(d.m_swayRuntime.c_str(), 65534, 65534) != 0
                || chown((d.m_swayRuntime / "config").c_str(), 65534, 65534) != 0))
            return fail("the compositor's folder cannot be given to nobody");

        const std::string bus = "unix:path=" + (d.m_runtime / "bus").string();
        d.m_env = {
            { "HOME", home.string() },
            { "XDG_RUNTIME_DIR", d.m_runtime.string() },
            { "XDG_CONFIG_HOME", (home / ".config").string() },
            { "XDG_DATA_HOME", (home / ".local/share").string() },
            { "XDG_STATE_HOME", (home / ".local/state").string() },
            { "XDG_CACHE_HOME", (home / ".cache").string() },
            { "XDG_CURRENT_DESKTOP", "sway" },
            { "XDG_SESSION_TYPE", "wayland" },
            { "DBUS_SESSION_BUS_ADDRESS", bus },
            { "WAYLAND_DISPLAY", "wayland-1" },
            { "DISPLAY", "" },
            { "QT_QPA_PLATFORM", "wayland" },
        };
        d.m_busAddress = bus;

        // 1. The session bus.
        if (!d.launch("dbus", { "dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus },
                d.m_env))
            return fail("dbus-daemon could not be started (is dbus installed?)");
        if (!d.waitUntil([&] { return fs::exists(d.m_runtime / "bus"); }))
            return fail("the session bus did not come up");

        // 2. The compositor, as nobody when we are root.
        std::map<std::string, std::string> swayEnv = d.m_env;
        swayEnv["XDG_RUNTIME_DIR"] = d.m_swayRuntime.string();
        swayEnv["HOME"] = d.m_swayRuntime.string();
        swayEnv["WLR_BACKENDS"] = "headless";
        swayEnv["WLR_HEADLESS_OUTPUTS"] = "1";
        swayEnv["WLR_LIBINPUT_NO_DEVICES"] = "1";
        swayEnv["WLR_RENDERER"] = "pixman";
        swayEnv["WLR_RENDERER_ALLOW_SOFTWARE"] = "1";
        swayEnv.erase("WAYLAND_DISPLAY");
        std::vector<std::string> sway { "sway", "-c", (d.m_swayRuntime / "config").string() };
        if (root)
            sway.insert(sway.begin(), { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" });
        if (!d.launch("sway", sway, swayEnv))
            return fail("sway could not be started (is it installed?)");
        if (!d.waitUntil([&] { return fs::exists(d.m_swayRuntime / "wayland-1"); }))
            return fail("sway did not open its display");
        fs::create_symlink(d.m_swayRuntime / "wayland-1", d.m_runtime / "wayland-1", ec);

        // 3. PipeWire and its session manager (without which no stream links).
        if (!d.launch("pipewire", { "pipewire" }, d.m_env))
            return fail("pipewire could not be started (is it installed?)");
        if (!d.waitUntil([&] { return fs::exists(d.m_runtime / "pipewire-0"); }))
            return fail("pipewire did not open its socket");
        if (!d.launch("wireplumber", { "wireplumber" }, d.m_env))
            return fail("wireplumber could not be started (is it installed?)");

        // 4. The portal's helpers, started here so that they end with us
        // rather than being activated by the bus and outliving it.
        // The document portal needs the permission store's name first, or the
        // bus starts a store of its own.
        if (d.launch("permission-store", { "/usr/libexec/xdg-permission-store" }, d.m_env))
            d.waitUntil([&] { return d.hasName("org.freedesktop.impl.portal.PermissionStore"); });
        d.launch("document-portal", { "/usr/libexec/xdg-document-portal" }, d.m_env);

        // 5. The wlroots backend, then the portal.
        std::map<std::string, std::string> backendEnv = d.m_env;
        backendEnv["LD_PRELOAD"] = preloadLibrary.string();
        if (!d.launch("portal-wlr", { "/usr/libexec/xdg-desktop-portal-wlr", "-l", "INFO" }, backendEnv))
            return fail("xdg-desktop-portal-wlr could not be started (is it installed?)");
        if (!d.waitUntil([&] { return d.hasName("org.freedesktop.impl.portal.desktop.wlr"); }))
            return fail("the wlroots portal backend did not take its bus name");
        if (!d.launch("portal", { "/usr/libexec/xdg-desktop-portal" }, d.m_env))
            return fail("xdg-desktop-portal could not be started (is it installed?)");
        // Asked only once it owns its name: a call before that would have the
        // bus start a second portal.
        if (!d.waitUntil([&] {
                return d.hasName("org.freedesktop.portal.Desktop")
                    && d.busCall({ "org.freedesktop.DBus.Properties.Get",
                                     "string:org.freedesktop.portal.ScreenCast", "string:version" },
                            "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Desktop")
                           .find("uint32")
                    != std::string::npos;
            }))
            return fail("the desktop portal does not offer ScreenCast");
        return desktop;
    }

    ~WaylandDesktop() { stop(); }
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // The session bus's address, for the portal client.
    const std::string& busAddress() const { return m_busAddress; }
    // The environment of a Wayland client of this desktop.
    const std::map<std::string, std::string>& clientEnvironment() const { return m_env; }
    // The PipeWire socket, for a stream a test makes itself.
    std::string pipeWireSocket() const { return (m_runtime / "pipewire-0").string(); }

    // Stops everything, newest first; then whatever the bus started by itself.
    void stop()
    {
        if (m_programs.empty() && m_swayRuntime.empty())
            return;
        // Clients of the bus that we did not start (activated services) are
        // found before the bus goes.
        std::set<pid_t> strays;
        if (!m_programs.empty())
            strays = busClientPids();
        for (auto it = m_programs.rbegin(); it != m_programs.rend(); ++it) {
            strays.erase(it->second->pid());
            if (it->first == "dbus") {
                for (pid_t pid : strays)
                    if (pid > 1 && pid != getpid())
                        kill(pid, SIGTERM);
            }
            it->second->stop();
        }
        m_programs.clear();
        std::error_code ec;
        if (!m_swayRuntime.empty())
            std::filesystem::remove_all(m_swayRuntime, ec);
        m_swayRuntime.clear();
    }

    // Every program's output, for a failure's message.
    std::string logs() const
    {
        std::string text;
        for (const auto& [name, program] : m_programs) {
            const std::string out = program->output();
            text += "\n--- " + name + " ---\n" + (out.size() > 2000 ? out.substr(out.size() - 2000) : out);
        }
        return text;
    }

private:
    WaylandDesktop() = default;

    // Each program is told to end when this process dies (a sanitizer's
    // abort, a crash), so that no desktop outlives its test.
    bool launch(
        const std::string& name, std::vector<std::string> args, const std::map<std::string, std::string>& env)
    {
        if (args[0] == "setpriv")
            args.insert(args.begin() + 1, { "--pdeathsig", "SIGTERM" });
        else
            args.insert(args.begin(), { "setpriv", "--pdeathsig", "SIGTERM" });
        auto program = LaunchedProgram::start(args, env, m_folder / (name + ".log"));
        if (!program)
            return false;
        m_programs.emplace_back(name, std::move(program));
        return true;
    }

    // Polls ready() until it holds; false when one of the desktop's own
    // programs ended or after a minute (a busy machine takes seconds, a
    // quiet one a fraction). The portal's helpers may end by themselves
    // (the document portal without FUSE).
    template <class Ready> bool waitUntil(Ready ready)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ready()) {
            for (auto& [name, program] : m_programs)
                if (!program->running() && name != "document-portal" && name != "permission-store")
                    return false;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // A method call on the session bus through dbus-send; its printed reply.
    std::string busCall(const std::vector<std::string>& methodAndArgs, const std::string& path,
        const std::string& destination)
    {
        std::vector<std::string> args { "dbus-send", "--bus=" + m_busAddress, "--print-reply",
            "--reply-timeout=5000", "--dest=" + destination, path };
        args.insert(args.end(), methodAndArgs.begin(), methodAndArgs.end());
        auto call = LaunchedProgram::start(args, m_env, m_folder / "dbus-send.log");
        if (!call || call->waitForExit(std::chrono::seconds(20)) != 0)
            return {};
        return call->output();
    }

    bool hasName(const std::string& name)
    {
        return busCall({ "org.freedesktop.DBus.NameHasOwner", "string:" + name }, "/org/freedesktop/DBus",
                   "org.freedesktop.DBus")
                   .find("boolean true")
            != std::string::npos;
    }

    // The process ids of the bus's clients.
    std::set<pid_t> busClientPids()
    {
        std::set<pid_t> pids;
        std::istringstream names(
            busCall({ "org.freedesktop.DBus.ListNames" }, "/org/freedesktop/DBus", "org.freedesktop.DBus"));
        std::string line;
        while (std::getline(names, line)) {
            const auto start = line.find("string \":");
            if (start == std::string::npos)
                continue;
            const std::string name = line.substr(start + 8, line.rfind('"') - start - 8);
            const std::string reply
                = busCall({ "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name },
                    "/org/freedesktop/DBus", "org.freedesktop.DBus");
            const auto at = reply.find("uint32 ");
            if (at != std::string::npos)
                pids.insert(pid_t(std::atol(reply.c_str() + at + 7)));
        }
        return pids;
    }

    std::filesystem::path m_folder, m_runtime, m_swayRuntime;
    std::string m_busAddress;
    std::map<std::string, std::string> m_env;
    std::vector<std::pair<std::string, std::unique_ptr<LaunchedProgram>>> m_programs;
};

} // namespace kvtest

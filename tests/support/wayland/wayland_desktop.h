// WaylandDesktop: a private headless Wayland desktop for tests and benchmarks
// of the screen cast: a session bus, a compositor with one output of its own,
// PipeWire with its session manager, and the desktop portal with the
// compositor's backend, all on a runtime folder of their own. Three desktops:
//  - sway with the wlroots backend (told never to ask which output to share);
//  - GNOME's compositor, mutter, headless with a virtual monitor, and its
//    portal backend, which shares monitors and sends the pointer as metadata
//    (mutter has no pointer until a remote desktop session makes one, see
//    mutter_remote_desktop.h);
//  - KDE's compositor, KWin, with its virtual output, and its portal backend,
//    which shares windows (its virtual output gives monitor casts no
//    pictures) and has global shortcuts; kwinWindows() tells where KWin
//    has its windows, and tests drive its pointer and keyboard through
//    kwin_fake_input.h.
// GNOME's and KDE's backends ask which monitor or window to share unless the
// permission store holds an entry for the restore token the program passes:
// seedGnomeMonitor() and seedKdeWindow() write one.
// start() returns once the portal answers for ScreenCast, or none after
// generous time-outs, with the reason in `why`. The programs are stopped
// strictly by the process ids it started, newest first; anything the bus
// started on its own is asked for by pid before the bus goes; and each is
// told to end should the test process die first.
// Header-only so that benchmark programs can use it.
//
// Things of this machine are worked around: sway refuses to run as root, so
// it runs as `nobody` (through setpriv) in a folder it owns; without a GPU
// the wlroots backend would refuse to cast, so it runs with a small preload
// library of ours (shm_cast_preload.c) that lets it fall back to
// shared-memory buffers; and KWin's program file carries a capability that a
// container may refuse to grant, so where it cannot run a copy of it (which
// carries none) runs instead.
#pragma once

#include "support/gui/launched_program.h"
#include "support/socket_accepts.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <pwd.h>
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
    enum class Kind { Sway, Gnome, Kde };

    // The output's size.
    static constexpr int kWidth = 1280, kHeight = 720;

    // The sway desktop. folder: for logs and the desktop's home; must exist.
    // preloadLibrary: the built shm_cast_preload library. outputMode: the
    // output's size in its own pixels. xwayland: sway also runs an X server
    // for X11 programs (see x11Display()). scale: the output's pixels per
    // logical pixel of the desktop (a scaled desktop is outputMode / scale
    // large; sway's X server has the logical size). castOutput: the output
    // that the portal shares without asking (one made later with sway's
    // create_output may be named, as HEADLESS-2); its configuration file is
    // portalConfig(). chosenOutput: where not empty, the portal asks its
    // chooser (a command, as the user's would be) instead, which answers
    // that output; castOutput is then named in vain, as users often do.
    static std::unique_ptr<WaylandDesktop> start(const std::filesystem::path& folder,
        const std::filesystem::path& preloadLibrary, std::string* why = nullptr,
        const std::string& outputMode = "1280x720", bool xwayland = false, double scale = 1,
        const std::string& castOutput = "HEADLESS-1", const std::string& chosenOutput = {})
    {
        return startKind(Kind::Sway, folder, why, preloadLibrary, outputMode, xwayland, false, scale, {},
            castOutput, chosenOutput);
    }
    // The GNOME desktop. xwayland: mutter also runs an X server for X11
    // programs (see x11Display()). monitors: how many virtual monitors of
    // that mode, side by side from the first (mutter's "Meta-0", the
    // primary one, at 0,0).
    static std::unique_ptr<WaylandDesktop> startGnome(const std::filesystem::path& folder, std::string* why,
        const std::string& outputMode = "1280x720", bool xwayland = false, int monitors = 1)
    {
        return startKind(
            Kind::Gnome, folder, why, {}, outputMode, xwayland, false, 1, {}, "HEADLESS-1", {}, monitors);
    }
    // testHooks: KWin lets any client inject input (its fake-input protocol,
    // see kwin_fake_input.h) and take pictures of the screen (its
    // org.kde.KWin.ScreenShot2), which only tests do. xwayland: KWin also runs
    // an X server for X11 programs (see x11Display()). chooserPieces: the
    // pieces of the portal's chooser that scripts/install-deps.sh took out
    // of KDE's workspace packages (the source's .deps/kde-chooser), with
    // which the portal can show it; without them it refuses at once any
    // session that its permission store does not answer.
    static std::unique_ptr<WaylandDesktop> startKde(const std::filesystem::path& folder, std::string* why,
        bool testHooks = false, bool xwayland = false, const std::filesystem::path& chooserPieces = {})
    {
        return startKind(Kind::Kde, folder, why, {}, "1280x720", xwayland, testHooks, 1, chooserPieces);
    }

private:
    static std::unique_ptr<WaylandDesktop> startKind(Kind kind, const std::filesystem::path& folder,
        std::string* why, const std::filesystem::path& preloadLibrary, const std::string& outputMode,
        bool xwayland, bool testHooks = false, double scale = 1,
        const std::filesystem::path& chooserPieces = {}, const std::string& castOutput = "HEADLESS-1",
        const std::string& chosenOutput = {}, int monitors = 1)
    {
        namespace fs = std::filesystem;
        std::unique_ptr<WaylandDesktop> desktop(new WaylandDesktop);
        WaylandDesktop& d = *desktop;
        auto fail = [&](const std::string& text) {
            if (why)
                *why = text + d.logs();
            return nullptr;
        };
        d.m_kind = kind;
        d.m_folder = folder;
        std::error_code ec;
        d.m_runtime = folder / "runtime";
        fs::create_directories(d.m_runtime, ec);
        fs::permissions(d.m_runtime, fs::perms::owner_all, fs::perm_options::replace, ec);
        const fs::path home = folder / "home";
        for (const char* sub : { ".config/xdg-desktop-portal-wlr", ".local/share", ".local/state", ".cache" })
            fs::create_directories(home / sub, ec);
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
        if (kind != Kind::Sway) {
            // The portal finds only this desktop's backend: with all of the
            // machine's, it would have the bus start others (and they their
            // helpers), which outlive the bus.
            const std::string portal = kind == Kind::Gnome ? "gnome.portal" : "kde.portal";
            fs::create_directories(folder / "portals", ec);
            fs::copy_file("/usr/share/xdg-desktop-portal/portals/" + portal, folder / "portals" / portal,
                fs::copy_options::overwrite_existing, ec);
            d.m_env["XDG_DESKTOP_PORTAL_DIR"] = (folder / "portals").string();
            d.m_env["XDG_CURRENT_DESKTOP"] = kind == Kind::Gnome ? "GNOME" : "KDE";
            d.m_env["WAYLAND_DISPLAY"] = "wayland-0";
            d.m_env["NO_AT_BRIDGE"] = "1";
            d.m_env["GTK_A11Y"] = "none";
            if (kind == Kind::Kde) {
                d.m_env["KDE_SESSION_VERSION"] = "5";
                d.m_env["KDE_FULL_SESSION"] = "true";
            }
        }

        // 1. The session bus.
        if (!d.launch("dbus", { "dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus },
                d.m_env))
            return fail("dbus-daemon could not be started (is dbus installed?)");
        if (!d.waitUntil([&] { return socketAccepts(d.m_runtime / "bus"); }))
            return fail("the session bus did not come up");

        // 2. The compositor.
        const std::string width = outputMode.substr(0, outputMode.find('x'));
        const std::string height = outputMode.substr(outputMode.find('x') + 1);
        if (kind == Kind::Sway) {
            if (std::string problem = d.startSway(outputMode, xwayland, scale, castOutput, chosenOutput);
                !problem.empty())
                return fail(problem);
        } else if (kind == Kind::Gnome) {
            // Without its window animations: a window that fades in as it
            // opens would make the first pictures of a recording depend on
            // how soon it starts.
            std::map<std::string, std::string> mutterEnv = d.m_env;
            mutterEnv["MUTTER_DEBUG_DISABLE_ANIMATIONS"] = "1";
            std::vector<std::string> mutter { "mutter", "--headless", "--wayland" };
            for (int i = 0; i < monitors; ++i)
                mutter.insert(mutter.end(), { "--virtual-monitor", outputMode });
            if (!xwayland)
                mutter.push_back("--no-x11");
            if (!d.launch("mutter", mutter, mutterEnv))
                return fail("mutter could not be started (is it installed?)");
            if (!d.waitUntil([&] {
                    return fs::exists(d.m_runtime / "wayland-0") && d.hasName("org.gnome.Mutter.ScreenCast")
                        && d.hasName("org.gnome.Mutter.RemoteDesktop");
                }))
                return fail("mutter did not open its display and its screen cast");
            if (xwayland) {
                if (std::string problem = d.findMutterXwayland(); !problem.empty())
                    return fail(problem);
            }
        } else {
            std::string kwin = "/usr/bin/kwin_wayland";
            if (!d.runs({ kwin, "--version" })) {
                fs::create_directories(folder / "bin", ec);
                fs::copy_file(kwin, folder / "bin/kwin_wayland", fs::copy_options::overwrite_existing, ec);
                kwin = (folder / "bin/kwin_wayland").string();
            }
            std::vector<std::string> args { "env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY" };
            if (testHooks)
                args.insert(args.end(),
                    { "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1" });
            args.insert(args.end(),
                { kwin, "--virtual", "--no-lockscreen", "--width", width, "--height", height, "--socket",
                    "wayland-0" });
            if (xwayland)
                args.push_back("--xwayland");
            if (!d.launch("kwin", args, d.m_env))
                return fail("kwin_wayland could not be started (is it installed?)");
            if (!d.waitUntil(
                    [&] { return fs::exists(d.m_runtime / "wayland-0") && d.hasName("org.kde.KWin"); }))
                return fail("KWin did not open its display");
            // KWin's X server is its child, with its display as an argument.
            if (xwayland && !d.waitUntil([&] { return !(d.m_x11Display = d.kwinX11Display()).empty(); }))
                return fail("KWin started no X server (is xwayland installed?)");
        }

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

        // 5. The compositor's backend, then the portal.
        std::map<std::string, std::string> backendEnv = d.m_env;
        std::vector<std::string> backend;
        std::string backendName;
        if (kind == Kind::Sway) {
            backendEnv["LD_PRELOAD"] = preloadLibrary.string();
            backend = { "/usr/libexec/xdg-desktop-portal-wlr", "-l", "INFO" };
            backendName = "org.freedesktop.impl.portal.desktop.wlr";
        } else if (kind == Kind::Gnome) {
            backend = { "/usr/libexec/xdg-desktop-portal-gnome" };
            backendName = "org.freedesktop.impl.portal.desktop.gnome";
        } else {
            backend = { "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde" };
            backendName = "org.freedesktop.impl.portal.desktop.kde";
            if (!chooserPieces.empty()) {
                const fs::path& pieces = chooserPieces;
                if (!fs::exists(pieces / "done"))
                    return fail("the pieces of KDE's chooser are missing (run scripts/install-deps.sh)");
                backendEnv["QML2_IMPORT_PATH"] = (pieces / "qml").string();
                backendEnv["QT_PLUGIN_PATH"]
                    = (pieces / "plugins").string() + ":/usr/lib/x86_64-linux-gnu/qt5/plugins";
                backendEnv["XDG_DATA_DIRS"] = (pieces / "share").string() + ":/usr/local/share:/usr/share";
                // Drawn without OpenGL: the chooser's render thread at times
                // crashed in Mesa's EGL on this headless desktop, taking the
                // backend down with the chooser open.
                backendEnv["QT_QUICK_BACKEND"] = "software";
            }
        }
        if (!d.launch("portal-backend", backend, backendEnv))
            return fail(backend[0] + " could not be started (is it installed?)");
        if (!d.waitUntil([&] { return d.hasName(backendName); }))
            return fail("the portal backend did not take its bus name");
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

    // sway, as nobody when we are root, in a folder of its own; its display
    // is linked into our runtime folder. With XWayland, sway's X server lets
    // our user in (it admits only its own). An error, or empty.
    std::string startSway(const std::string& outputMode, bool xwayland, double scale,
        const std::string& castOutput, const std::string& chosenOutput)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        {
            std::ofstream config(portalConfig());
            config << "[screencast]\n";
            if (chosenOutput.empty())
                config << "chooser_type=none\n";
            else
                config << "chooser_type=simple\nchooser_cmd=cat " << chooserAnswer() << "\n";
            config << "output_name=" << castOutput << "\nmax_fps=30\n";
        }
        if (!chosenOutput.empty())
            setChosenOutput(chosenOutput);
        // The compositor's own folder: reachable by its user, even when the
        // test's folder is private to root.
        char swayTemplate[] = "/tmp/kv-sway-XXXXXX";
        if (!mkdtemp(swayTemplate))
            return "no folder for the compositor";
        m_swayRuntime = swayTemplate;
        {
            std::ofstream config(m_swayRuntime / "config");
            config << "output HEADLESS-1 mode " << outputMode << " position 0,0 scale " << scale << "\n"
                   << (xwayland ? "xwayland force\n" : "xwayland disable\n") << "default_border none\n";
        }
        const bool root = geteuid() == 0;
        if (root
            && (chown(m_swayRuntime.c_str(), 65534, 65534) != 0
                || chown((m_swayRuntime / "config").c_str(), 65534, 65534) != 0))
            return "the compositor's folder cannot be given to nobody";
        std::map<std::string, std::string> swayEnv = m_env;
        swayEnv["XDG_RUNTIME_DIR"] = m_swayRuntime.string();
        swayEnv["HOME"] = m_swayRuntime.string();
        swayEnv["WLR_BACKENDS"] = "headless";
        swayEnv["WLR_HEADLESS_OUTPUTS"] = "1";
        swayEnv["WLR_LIBINPUT_NO_DEVICES"] = "1";
        swayEnv["WLR_RENDERER"] = "pixman";
        swayEnv["WLR_RENDERER_ALLOW_SOFTWARE"] = "1";
        swayEnv.erase("WAYLAND_DISPLAY");
        std::vector<std::string> sway { "sway", "-c", (m_swayRuntime / "config").string() };
        if (root)
            sway.insert(sway.begin(), { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" });
        if (!launch("sway", sway, swayEnv))
            return "sway could not be started (is it installed?)";
        if (!waitUntil([&] { return socketAccepts(m_swayRuntime / "wayland-1"); }))
            return "sway did not open its display";
        fs::create_symlink(m_swayRuntime / "wayland-1", m_runtime / "wayland-1", ec);
        if (!waitUntil([&] {
                for (const auto& entry : fs::directory_iterator(m_swayRuntime, ec))
                    if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0
                        && socketAccepts(entry.path()))
                        m_swaySocket = entry.path();
                return !m_swaySocket.empty();
            }))
            return "sway opened no socket for its commands";
        // Its clients find it as in a sway session.
        m_env["SWAYSOCK"] = m_swaySocket.string();
        if (!xwayland)
            return {};
        // A command that sway runs, as its user and with its X display.
        const fs::path shown = m_swayRuntime / "x11-display";
        const passwd* me = getpwuid(geteuid());
        if (!me)
            return "no name for our user";
        const std::string written = shown.string() + ".new";
        if (swaymsg(
                { "exec",
                    "xhost +si:localuser:" + std::string(me->pw_name) + " >/dev/null && echo \"$DISPLAY\" >"
                        + written + " && mv " + written + " " + shown.string() })
                .empty())
            return "sway did not run a command";
        if (!waitUntil([&] { return fs::exists(shown); }))
            return "sway's X server did not let us in (is xhost installed?)";
        std::ifstream(shown) >> m_x11Display;
        if (m_x11Display.empty())
            return "sway started no X server";
        return {};
    }

    // mutter's X server: its display, named in mutter's log; it admits
    // only holders of the cookie mutter wrote into our runtime folder, and
    // with it lets our user in, as sway's does. An error, or empty.
    std::string findMutterXwayland()
    {
        namespace fs = std::filesystem;
        const std::string said = "Using public X11 display ";
        std::string log;
        if (!waitUntil([&] {
                log = program("mutter")->output();
                return log.find(said) != std::string::npos;
            }))
            return "mutter started no X server (is xwayland installed?)";
        const std::string display = log.substr(log.find(said) + said.size());
        m_x11Display = display.substr(0, display.find_first_of(", \n"));
        std::error_code ec;
        fs::path cookie;
        for (const auto& entry : fs::directory_iterator(m_runtime, ec))
            if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
                cookie = entry.path();
        const passwd* me = getpwuid(geteuid());
        if (cookie.empty() || !me)
            return "no cookie for mutter's X server";
        std::map<std::string, std::string> env = m_env;
        env["DISPLAY"] = m_x11Display;
        env["XAUTHORITY"] = cookie.string();
        auto xhost = LaunchedProgram::start(
            { "xhost", "+si:localuser:" + std::string(me->pw_name) }, env, m_folder / "xhost.log");
        if (!xhost || xhost->waitForExit(std::chrono::seconds(20)) != 0)
            return "mutter's X server did not let us in (is xhost installed?)";
        return {};
    }

public:
    ~WaylandDesktop() { stop(); }
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // The session bus's address, for the portal client.
    const std::string& busAddress() const { return m_busAddress; }
    // sway's portal's configuration file.
    std::filesystem::path portalConfig() const
    {
        return m_env.at("XDG_CONFIG_HOME") + "/xdg-desktop-portal-wlr/config";
    }
    // The file whose output name sway's portal's chooser answers.
    std::filesystem::path chooserAnswer() const { return portalConfig().parent_path() / "chosen-output"; }
    // What sway's portal's chooser answers from now on (where it asks).
    void setChosenOutput(const std::string& output) const
    {
        std::ofstream(chooserAnswer()) << output << "\n";
    }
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

    Kind kind() const { return m_kind; }

    // A click of sway's own pointer at (x, y): sway gives the window there
    // the focus, as for a user's click. False when sway refused.
    bool click(int x, int y)
    {
        return !swaymsg({ "seat", "seat0", "cursor", "set", std::to_string(x), std::to_string(y) }).empty()
            && !swaymsg({ "seat", "seat0", "cursor", "press", "button1" }).empty()
            && !swaymsg({ "seat", "seat0", "cursor", "release", "button1" }).empty();
    }

    // The X display of sway's, mutter's or KWin's XWayland; empty without it.
    const std::string& x11Display() const { return m_x11Display; }

    // A command of sway's (swaymsg's arguments); its answer, empty when it
    // failed. {"-t", "get_tree"} gives the windows: their rectangles, which
    // float and which has the focus.
    std::string swaymsg(const std::vector<std::string>& args)
    {
        std::vector<std::string> command { "swaymsg", "-s", m_swaySocket.string() };
        command.insert(command.end(), args.begin(), args.end());
        auto run = LaunchedProgram::start(command, m_env, m_folder / "swaymsg.log");
        // sway answers at once; a busy machine may keep it long: the limit
        // is only against a hang, as in waitUntil.
        if (!run || run->waitForExit(std::chrono::seconds(60)) != 0)
            return {};
        return run->output();
    }

    // Writes a restore entry into the permission store, as the portal does
    // when the user lets it remember the choice: a portal session that passes
    // `token` (a UUID) as its restore token then shares mutter's virtual
    // monitor without asking. serial: which one ("0x00" the first, "0x01"
    // the second...). False when the store refused it.
    bool seedGnomeMonitor(const std::string& token, const std::string& serial = "0x00")
    {
        return seed(token,
            "<('GNOME', uint32 1, <(int64 0, int64 0, [(uint32 0, uint32 1, "
            "<'MetaVendor:MetaVirtualMonitor:"
                + serial + "'>)])>)>");
    }

    // The same for one of KWin's windows, by its id (see kwinWindows()). KDE's
    // backend keeps its choice as a Qt 5 data stream of a map
    // { "outputs": [] (a list of variants), "windows": [windowId] }.
    bool seedKdeWindow(const std::string& token, const std::string& windowId)
    {
        std::string bytes;
        auto word = [&](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += char((v >> shift) & 0xFF);
        };
        auto text = [&](const std::string& ascii) {
            word(uint32_t(ascii.size() * 2));
            for (char c : ascii) {
                bytes += '\0';
                bytes += c;
            }
        };
        word(2); // entries
        text("outputs");
        word(9); // a variant list
        bytes += '\0';
        word(0);
        text("windows");
        word(11); // a string list
        bytes += '\0';
        word(1);
        text(windowId);
        std::string list = "[";
        for (unsigned char c : bytes) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%sbyte 0x%02x", list.size() > 1 ? ", " : "", c);
            list += hex;
        }
        return seed(token, "<('KDE', uint32 1, <" + list + "]>)>");
    }

    // One of KWin's windows: its id, its resource class (a Wayland client's
    // program name, an X11 one's class), its frame on the screen and its
    // client area (its buffer's, where KWin's scripts do not name the client
    // area), whether it has the focus and whether it is kept above; its
    // title.
    struct KwinWindow {
        std::string id, resourceClass, caption;
        int x = 0, y = 0, width = 0, height = 0;
        int clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;
        bool active = false, keepAbove = false;
        int stackingOrder = 0; // higher is above
    };

    // KWin's windows, bottom to top. A script of KWin's prints them into its
    // log.
    std::vector<KwinWindow> kwinWindows()
    {
        static int scripts = 0;
        const std::string tag = "kv-windows-" + std::to_string(++scripts);
        const std::filesystem::path file = m_folder / (tag + ".js");
        std::ofstream(file)
            << "var cs = workspace.clientList();\n"
               "try {\n"
               "for (var i = 0; i < cs.length; i++) {\n"
               "    var f = cs[i].frameGeometry, c = cs[i].clientGeometry || cs[i].bufferGeometry || f;\n"
               "    print([\""
            << tag
            << "\", cs[i].internalId, cs[i].resourceClass, f.x, f.y, f.width, f.height,\n"
               "        c.x, c.y, c.width, c.height, cs[i] == workspace.activeClient,\n"
               "        cs[i].keepAbove, cs[i].stackingOrder, cs[i].caption].join(\" \"));\n"
               "}\n"
               "} finally {\n"
               "print(\""
            << tag
            << " end\");\n"
               "}\n";
        const std::string loaded
            = busCall({ "org.kde.kwin.Scripting.loadScript", "string:" + file.string(), "string:" + tag },
                "/Scripting", "org.kde.KWin");
        const auto at = loaded.find("int32 ");
        std::vector<KwinWindow> windows;
        if (at == std::string::npos)
            return windows;
        busCall({ "org.kde.kwin.Script.run" }, "/" + std::to_string(std::atoi(loaded.c_str() + at + 6)),
            "org.kde.KWin");
        const LaunchedProgram* kwin = program("kwin");
        std::string log;
        waitUntil([&] {
            log = kwin ? kwin->output() : std::string();
            return log.find(tag + " end") != std::string::npos;
        });
        busCall({ "org.kde.kwin.Scripting.unloadScript", "string:" + tag }, "/Scripting", "org.kde.KWin");
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line)) {
            const auto start = line.find(tag + " ");
            if (start == std::string::npos)
                continue;
            std::istringstream words(line.substr(start + tag.size() + 1));
            KwinWindow w;
            double f[8];
            std::string active, above;
            if (words >> w.id >> w.resourceClass >> f[0] >> f[1] >> f[2] >> f[3] >> f[4] >> f[5] >> f[6]
                >> f[7] >> active >> above >> w.stackingOrder) {
                std::getline(words >> std::ws, w.caption);
                int* fields[] = { &w.x, &w.y, &w.width, &w.height, &w.clientX, &w.clientY, &w.clientWidth,
                    &w.clientHeight };
                for (int i = 0; i < 8; ++i)
                    *fields[i] = int(f[i] + 0.5);
                w.active = active == "true";
                w.keepAbove = above == "true";
                windows.push_back(w);
            }
        }
        std::stable_sort(windows.begin(), windows.end(),
            [](const KwinWindow& a, const KwinWindow& b) { return a.stackingOrder < b.stackingOrder; });
        return windows;
    }

    // Whether the portal's backend that start() launched still runs (a
    // backend that crashed is started again by the bus, as another program).
    bool backendRuns()
    {
        for (auto& [name, launched] : m_programs)
            if (name == "portal-backend")
                return launched->running();
        return false;
    }
    // Ends the portal's backend at once, as a crash would; the bus starts a
    // new one at the portal's next call.
    bool killBackend()
    {
        const LaunchedProgram* backend = program("portal-backend");
        if (!backend || kill(backend->pid(), SIGKILL) != 0)
            return false;
        return waitUntilGone([&] { return !hasName(backendName()); });
    }
    // How many requests the portal's backend holds open: each is a question
    // of the portal's to its user, as while its chooser shows.
    int backendRequests()
    {
        const std::string root = "/org/freedesktop/portal/desktop/request";
        int found = 0;
        std::function<void(const std::string&, int)> walk = [&](const std::string& path, int depth) {
            const std::string xml
                = busCall({ "org.freedesktop.DBus.Introspectable.Introspect" }, path, backendName());
            if (depth == 2) {
                found += xml.find("org.freedesktop.impl.portal.Request") != std::string::npos;
                return;
            }
            for (size_t at = xml.find("<node name=\""); at != std::string::npos;
                 at = xml.find("<node name=\"", at + 1)) {
                const size_t start = at + 12;
                walk(path + "/" + xml.substr(start, xml.find('"', start) - start), depth + 1);
            }
        };
        walk(root, 0);
        return found;
    }

    // A method call on the session bus through dbus-send; its printed reply
    // (empty when the call failed).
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

    // The display of KWin's X server (its child `Xwayland :N ...`); empty
    // while there is none.
    std::string kwinX11Display() const
    {
        const LaunchedProgram* kwin = program("kwin");
        if (!kwin)
            return {};
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            std::ifstream stat(entry.path() / "stat");
            std::string pid, name, state;
            pid_t parent = 0;
            if (!(stat >> pid >> name >> state >> parent) || parent != kwin->pid() || name != "(Xwayland)")
                continue;
            std::ifstream cmdline(entry.path() / "cmdline");
            std::string arg;
            while (std::getline(cmdline, arg, '\0'))
                if (arg.size() > 1 && arg[0] == ':')
                    return arg;
        }
        return {};
    }

    // Runs a program to its end; true when it ended well.
    bool runs(const std::vector<std::string>& args)
    {
        auto run = LaunchedProgram::start(args, m_env, m_folder / "run.log");
        return run && run->waitForExit(std::chrono::seconds(60)) == 0;
    }

    bool seed(const std::string& token, const std::string& data)
    {
        return runs({ "gdbus", "call", "--address", m_busAddress, "--timeout", "20", "--dest",
            "org.freedesktop.impl.portal.PermissionStore", "--object-path",
            "/org/freedesktop/impl/portal/PermissionStore", "--method",
            "org.freedesktop.impl.portal.PermissionStore.Set", "screencast", "true", token, "{'': ['yes']}",
            data });
    }

    std::string backendName() const
    {
        return m_kind == Kind::Gnome ? "org.freedesktop.impl.portal.desktop.gnome"
            : m_kind == Kind::Kde    ? "org.freedesktop.impl.portal.desktop.kde"
                                     : "org.freedesktop.impl.portal.desktop.wlr";
    }
    // Polls until gone() holds, at most ten seconds.
    template <class Gone> static bool waitUntilGone(Gone gone)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!gone()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    const LaunchedProgram* program(const std::string& name) const
    {
        for (const auto& [each, launched] : m_programs)
            if (each == name)
                return launched.get();
        return nullptr;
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

    Kind m_kind = Kind::Sway;
    std::filesystem::path m_folder, m_runtime, m_swayRuntime, m_swaySocket;
    std::string m_x11Display;
    std::string m_busAddress;
    std::map<std::string, std::string> m_env;
    std::vector<std::pair<std::string, std::unique_ptr<LaunchedProgram>>> m_programs;
};

} // namespace kvtest

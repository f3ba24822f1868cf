// Start-up time of Kelvo to its shown main window, against a minimal Qt
// program that opens an empty QMainWindow, both started the same number of
// times on one private Xvfb in the same run. A start is timed from the spawn
// to the MapNotify of the program's top-level window with the expected title
// (watched on the root window; no window manager, so nothing else delays the
// map; a splash window does not count). Each program keeps one home folder
// over its runs (a warm start).
//
// Options: --runs N (default 10) starts of each program.
// Output: the usual table (manual time = start-up), the ratio of the means,
// and a note with both medians and their ratio. Aim: within 2x.
#include "bench_options.h"
#include "median.h"
#include "ratio_reporter.h"

#include "support/gui/launched_program.h"
#include "support/xvfb_server.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Subject {
    std::string name; // benchmark name
    std::vector<std::string> command;
    std::string titlePrefix;
    fs::path home;
    std::vector<double> seconds;
};

// The title of a top-level window: _NET_WM_NAME (UTF-8), else WM_NAME.
std::string windowTitle(Display* d, Window w)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

class MapWatcher {
public:
    explicit MapWatcher(const std::string& display)
        : m_display(XOpenDisplay(display.c_str()))
    {
        if (m_display)
            XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    }
    ~MapWatcher()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool ok() const { return m_display != nullptr; }

    // Forgets the events of earlier runs.
    void drain()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
        }
    }

    // Waits for a top-level window whose title starts with `prefix` to be
    // mapped; the time it was seen, or none after the time-out.
    std::optional<Clock::time_point> waitForMap(const std::string& prefix, std::chrono::seconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == MapNotify && !e.xmap.override_redirect && !isSplash(e.xmap.window)
                    && windowTitle(m_display, e.xmap.window).rfind(prefix, 0) == 0)
                    return Clock::now();
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p { ConnectionNumber(m_display), POLLIN, 0 };
            poll(&p, 1, int(left.count()));
        }
    }

private:
    // A splash picture shown before the main window does not count.
    bool isSplash(Window w)
    {
        const Atom typeAtom = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
        const Atom splash = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_SPLASH", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(
                m_display, w, typeAtom, 0, 16, False, XA_ATOM, &type, &format, &count, &after, &data)
                == Success
            && data) {
            const Atom* types = reinterpret_cast<const Atom*>(data);
            found = std::find(types, types + count, splash) != types + count;
            XFree(data);
        }
        return found;
    }

    Display* m_display;
};

struct Setup {
    std::unique_ptr<kvtest::XvfbServer> xvfb;
    std::unique_ptr<MapWatcher> watcher;
    fs::path folder;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void startUp(benchmark::State& state, Subject* subject)
{
    Setup& s = setup();
    const std::map<std::string, std::string> env
        = kvtest::privateDesktopEnvironment(s.xvfb->displayName(), subject->home);
    for (auto _ : state) {
        s.watcher->drain();
        const auto start = Clock::now();
        auto program = kvtest::LaunchedProgram::start(subject->command, env, subject->home / "program.log");
        if (!program) {
            state.SkipWithError("the program cannot be started");
            break;
        }
        const std::optional<Clock::time_point> shown
            = s.watcher->waitForMap(subject->titlePrefix, std::chrono::seconds(60));
        if (!shown) {
            state.SkipWithError(
                ("no window titled " + subject->titlePrefix + " within 60 s: " + program->output()).c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(*shown - start).count();
        state.SetIterationTime(seconds);
        subject->seconds.push_back(seconds);
        program->stop();
    }
}

} // namespace

int main(int argc, char** argv)
{
    kvbench::BenchOptions options(argc, argv);
    const int runs = options.number("--runs", 10, 1, 1000);

    Setup& s = setup();
    s.folder = fs::temp_directory_path() / ("kv_startup_bench." + std::to_string(getpid()));
    fs::create_directories(s.folder);
    s.xvfb = kvtest::XvfbServer::start("1280x800x24");
    if (!s.xvfb) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    s.watcher = std::make_unique<MapWatcher>(s.xvfb->displayName());
    if (!s.watcher->ok()) {
        std::fprintf(stderr, "cannot open %s\n", s.xvfb->displayName().c_str());
        return 1;
    }

    std::vector<std::string> kelvo { KV_STARTUP_PROGRAM };
    if (KV_STARTUP_PROGRAM_IS_STAND_IN)
        kelvo.insert(kelvo.end(), { "--title", "Kelvaro", "--menu", "--toolbar", "--statusbar" });
    static Subject subjects[] = {
        { "startup/kelvo", kelvo, "Kelvaro", s.folder / "kelvo", {} },
        { "startup/empty_qmainwindow", { KV_PLAIN_WINDOW_PROGRAM }, "Plain window", s.folder / "baseline",
            {} },
    };
    for (Subject& subject : subjects)
        benchmark::RegisterBenchmark(subject.name.c_str(), startUp, &subject)
            ->UseManualTime()
            ->Iterations(runs)
            ->Unit(benchmark::kMillisecond);
    const std::string suffix = "/iterations:" + std::to_string(runs) + "/manual_time";
    kvbench::compare(subjects[0].name + suffix, subjects[1].name + suffix);

    const int result = kvbench::runBenchmarks(argc, argv);
    const double a = kvbench::median(subjects[0].seconds), b = kvbench::median(subjects[1].seconds);
    if (a > 0 && b > 0)
        std::printf("median start-up to a shown window: kelvo %.0f ms, empty QMainWindow %.0f ms, ratio %.2f "
                    "(aim: 2 or less)%s\n",
            a * 1000, b * 1000, a / b,
            KV_STARTUP_PROGRAM_IS_STAND_IN ? " [kelvo is not built yet: its stand-in window was timed]" : "");
    s.watcher.reset();
    s.xvfb.reset();
    std::error_code ec;
    fs::remove_all(s.folder, ec);
    return result;
}

// The CPU a recording of a Wayland session costs: our process recording full
// motion on a 1920 × 1080 screen at 10 frames per second through the desktop
// portal's screen cast (PipeWire), against the same recording of an X11
// screen of that size through MIT-SHM, in the same run. A still screen
// through the screen cast is recorded too (aim: under 1 % of a core).
//
// The Wayland side runs on private headless desktops
// (tests/support/wayland/wayland_desktop.h), sway and GNOME's mutter with
// their portals (GNOME's shares the screen without asking through a restore
// entry written into the permission store), the X11 side on a private Xvfb;
// on both the same client (tests/programs/pattern_window.cpp --animate)
// redraws the whole screen as often as it may. Only our process's CPU time counts on each side
// (the compositor, the X server and the painters are other processes), as
// CPU seconds (manual time), so the ratio is the share of the X11 path's CPU.
// Aim: at most 1.5 times the X11 path.
//
// Options: --seconds N (length of each recording, default 20), --quick (5 s).
// The build puts the preload library and the client beside this program.
#include "bench_options.h"
#include "child_process.h"
#include "ratio_reporter.h"

#include "capture/capture_engine.h"
#include "capture/screen_cast_services.h"

#include "support/wayland/pattern_client.h"
#include "support/wayland/wayland_desktop.h"
#include "support/xvfb_server.h"

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int g_seconds = 20;

class QuietOwner : public kv::RecordingOwner {
public:
    void showCaptureMessage(const std::string& text) override { message = text; }
    void soundRecorded(kv::glimpser&, const std::string&, uint32_t, uint32_t) override { }
    std::string message;
};

fs::path besideThisProgram(const char* name)
{
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

// Records with services for g_seconds; the CPU seconds of this process.
void record(benchmark::State& state, kv::CaptureServices services, const char* what)
{
    const fs::path folder = fs::temp_directory_path() / ("kv_screen_cast_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    kv::glimpser doc;
    QuietOwner owner;
    services.hookLibrary.clear();
    kv::CaptureEngine engine(doc, owner, std::move(services));
    engine.abandon = true; // saving is not part of recording
    kv::CaptureRequest request;
    request.projectName = "bench";
    request.projectFolder = folder.string();
    request.captureType = 0;
    if (!engine.start(request))
        return state.SkipWithError("the recording did not start");
    // The set-up (the portal's session) is not part of the recording: the
    // clock starts with the first frame.
    const auto setUpEnd = Clock::now() + std::chrono::seconds(60);
    while (doc.frame_count() + doc.queue_pending() == 0 && Clock::now() < setUpEnd) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (doc.frame_count() + doc.queue_pending() == 0) {
        engine.stop();
        engine.wait();
        return state.SkipWithError(("no first frame within 60 s: " + owner.message).c_str());
    }
    rusage before {}, after {};
    getrusage(RUSAGE_SELF, &before);
    const auto start = Clock::now();
    const int framesBefore = doc.frame_count() + doc.queue_pending();
    // One sleep: waking up to look at the clock would count in our CPU (on
    // a virtual machine a wake-up costs far more than a still screen's
    // recording).
    std::this_thread::sleep_until(start + std::chrono::seconds(g_seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const int frames = doc.frame_count() + doc.queue_pending() - framesBefore;
    engine.stop();
    engine.wait();
    getrusage(RUSAGE_SELF, &after);
    const double cpu = kvbench::cpuSeconds(after) - kvbench::cpuSeconds(before);
    state.SetIterationTime(cpu);
    state.counters["cpu_share_%"] = 100 * cpu / wall;
    state.counters["frames"] = frames;
    kvbench::addNote(
        "%s: %.1f s, %d frames, CPU %.2f s = %.2f%% of one core", what, wall, frames, cpu, 100 * cpu / wall);
    fs::remove_all(folder);
}

void screenCast(benchmark::State& state, bool motion, kvtest::WaylandDesktop::Kind kind)
{
    const bool gnome = kind == kvtest::WaylandDesktop::Kind::Gnome;
    const fs::path folder
        = fs::temp_directory_path() / ("kv_screen_cast_desktop_" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (auto _ : state) {
        std::string why;
        auto desktop = gnome ? kvtest::WaylandDesktop::startGnome(folder, &why, "1920x1080")
                             : kvtest::WaylandDesktop::start(
                                 folder, besideThisProgram("kv_shm_cast_preload.so"), &why, "1920x1080");
        if (!desktop)
            return state.SkipWithError(("the Wayland desktop did not start: " + why).c_str());
        const std::string token = gnome ? "5eeded00-0000-4000-8000-000000000003" : "";
        if (gnome && !desktop->seedGnomeMonitor(token))
            return state.SkipWithError(("the permission store took no entry" + desktop->logs()).c_str());
        auto client = kvtest::PatternClient::start(
            *desktop, besideThisProgram("kv_pattern_window"), folder, &why, motion);
        if (!client)
            return state.SkipWithError(why.c_str());
        auto source = std::make_shared<kv::ScreenCastSource>(desktop->busAddress());
        source->choose(kv::PortalScreenCast::kMonitor, token);
        const std::string what = std::string(gnome ? "GNOME" : "sway") + " screen cast 1920x1080, "
            + (motion ? "full motion" : "still screen");
        record(state, kv::screenCastCaptureServices(source), what.c_str());
        if (!motion && state.counters.count("cpu_share_%"))
            kvbench::addNote("aim of under 1%% of a core for a still screen: %s",
                state.counters["cpu_share_%"] < 1 ? "met" : "NOT met");
    }
    fs::remove_all(folder);
}

void x11Shm(benchmark::State& state)
{
    for (auto _ : state) {
        auto server = kvtest::XvfbServer::start("1920x1080x24");
        if (!server)
            return state.SkipWithError("no private Xvfb");
        // The same client, drawing the same full motion through the X server.
        const fs::path log
            = fs::temp_directory_path() / ("kv_screen_cast_x11_" + std::to_string(getpid()) + ".log");
        auto painter
            = kvtest::LaunchedProgram::start({ besideThisProgram("kv_pattern_window").string(), "--animate" },
                { { "DISPLAY", server->displayName() }, { "QT_QPA_PLATFORM", "xcb" } }, log);
        if (!painter)
            return state.SkipWithError("the pattern window cannot be started");
        kv::CaptureServices services;
        const std::string name = server->displayName();
        services.openGdiGrabber = [name] { return kv::openX11ImageGrabber(name); };
        services.openDxGrabber = [name] { return kv::openX11ShmGrabber(name); };
        services.openCursorSource = [name] { return kv::openX11CursorSource(name); };
        record(state, services, "X11 MIT-SHM 1920x1080, full motion");
        painter.reset();
        fs::remove(log);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the portal's answers are D-Bus signals
    kvbench::BenchOptions args(argc, argv);
    if (args.flag("--quick"))
        g_seconds = 5;
    g_seconds = args.number("--seconds", g_seconds, 1, 3600);
    const std::string suffix = "/iterations:1/manual_time";
    using Kind = kvtest::WaylandDesktop::Kind;
    for (auto [name, run] :
        { std::pair<const char*, void (*)(benchmark::State&)> {
              "ScreenCastCpu/1920x1080", [](benchmark::State& s) { screenCast(s, true, Kind::Sway); } },
            { "ScreenCastStillCpu/1920x1080", [](benchmark::State& s) { screenCast(s, false, Kind::Sway); } },
            { "GnomeScreenCastCpu/1920x1080", [](benchmark::State& s) { screenCast(s, true, Kind::Gnome); } },
            { "GnomeScreenCastStillCpu/1920x1080",
                [](benchmark::State& s) { screenCast(s, false, Kind::Gnome); } },
            { "X11ShmCpu/1920x1080", x11Shm } })
        benchmark::RegisterBenchmark(name, run)->UseManualTime()->Iterations(1)->Unit(
            benchmark::kMillisecond);
    for (const char* cast :
        { "ScreenCastCpu", "ScreenCastStillCpu", "GnomeScreenCastCpu", "GnomeScreenCastStillCpu" })
        kvbench::compare(std::string(cast) + "/1920x1080" + suffix, "X11ShmCpu/1920x1080" + suffix);
    // MIT-SHM has the X server copy the picture into memory we share; through
    // PipeWire a full-screen recording reads the stream's buffers where they
    // are (where the desktop shares them as memory files), else it copies.
    kvbench::addNote("aim: each full-motion screen cast at most 1.5 times the CPU of the X11 path (the first "
                     "and third ratio)");
    return kvbench::runBenchmarks(argc, argv);
}

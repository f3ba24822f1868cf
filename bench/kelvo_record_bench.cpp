// The whole program's cost while it records: Kelvo (its GUI included) makes
// a full-screen recording at 10 frames per second of a 1920 × 1080 desktop
// (a private Xvfb with openbox), against ffmpeg's x11grab reading the same
// display at the same rate, in the same run, in three forms: only grabbing
// and passing the frames on untouched (-c:v copy into the null muxer), only
// grabbing and copying each frame (raw video into the null muxer), and
// encoding with its Screen Video encoder (flashsv) into an FLV file. The
// cheaper of the two grab-only forms is the floor of any recorder that reads
// the screen this way; a note names it. Three screens: stripes that change
// every pixel 25 times a second, a scrolling terminal beside a moving window
// (a new line 20 times a second, motion_painter.h), and a still desktop.
//
// Kelvo is driven as a user drives it, with xdotool: Ctrl+N, a project name,
// the full-screen mode, the rate slider at its end (10 a second), Finish;
// then the start/stop hotkey Alt+S, the recording's length, Alt+S again.
// Kelvo's share is the user + system time of its process (every thread)
// from /proc/<pid>/stat between the two key presses, divided by the wall
// time between them; ffmpeg's is its CPU time over its run. The motion is
// painted by a process of its own, which counts on neither side.
//
// Manual time is CPU seconds per second of recording (the share of one
// core), so each ratio printed is Kelvo's share over ffmpeg's. Shares
// compare only over the same work, so each side's frames are counted:
// Kelvo's in the saved project, ffmpeg's in its own progress report (x11grab
// drops frames when the encoder cannot keep up). A ratio is printed only
// when both kept nearly the same number (within 5 %); otherwise a line "no
// ratio" gives both counts (a still screen keeps few frames by design: its
// ratio is printed whatever the frames). The notes give each side's CPU per kept frame,
// the CPU Kelvo spent after the stop until its project was saved, and its
// largest resident memory: a recording whose memory passes 4 GB is stopped
// early (the grabbed pictures are waiting unpacked) and the note says so.
//
// Options: --seconds N (length of each recording, default 60), --quick
// (10 s). What the run left (Kelvo's home and log, a screenshot of the
// wizard's last page) is removed unless the run failed or --keep is given.
#include "bench_options.h"
#include "child_process.h"
#include "ffmpeg_screen_video.h"
#include "ratio_reporter.h"

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"

#include "support/gui/gui_display.h"
#include "support/gui/launched_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros clash with the headers above.
#include "motion_painter.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kScreen = "1920x1080";
constexpr long kMemoryLimitKb = 4L * 1024 * 1024;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// User + system CPU seconds of a running process, all its threads; negative
// when it cannot be read.
double processCpuSeconds(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name (field 2) is in parentheses and may hold spaces.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        else if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Resident memory of a running process in kB (0 when unknown).
long residentKb(pid_t pid)
{
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// The user's side: xdotool on the private desktop.
class Desktop {
public:
    Desktop(std::string display, fs::path folder)
        : m_display(std::move(display))
        , m_folder(std::move(folder))
    {
    }

    const std::string& name() const { return m_display; }

    // xdotool's output, or none when it failed.
    std::optional<std::string> xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> command { "xdotool" };
        command.insert(command.end(), args.begin(), args.end());
        auto run
            = kvtest::LaunchedProgram::start(command, { { "DISPLAY", m_display } }, m_folder / "xdotool.log");
        if (!run || run->waitForExit(seconds(30)) != 0)
            return std::nullopt;
        return run->output();
    }
    bool key(const std::string& keys) { return xdotool({ "key", keys }).has_value(); }
    bool type(const std::string& text) { return xdotool({ "type", "--delay", "30", text }).has_value(); }
    bool activate(const std::string& window)
    {
        return xdotool({ "windowactivate", "--sync", window }).has_value();
    }

    // The shown top-level windows of a process.
    std::vector<std::string> windowsOf(pid_t pid)
    {
        std::vector<std::string> windows;
        std::istringstream lines(
            xdotool({ "search", "--onlyvisible", "--pid", std::to_string(pid) }).value_or(""));
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty())
                windows.push_back(line);
        return windows;
    }
    std::string title(const std::string& window)
    {
        std::string text = xdotool({ "getwindowname", window }).value_or("");
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    // X, Y, WIDTH and HEIGHT of a window (empty when unknown).
    std::map<std::string, int> geometry(const std::string& window)
    {
        std::map<std::string, int> shell;
        std::istringstream lines(xdotool({ "getwindowgeometry", "--shell", window }).value_or(""));
        std::string line;
        while (std::getline(lines, line))
            if (const size_t eq = line.find('='); eq != std::string::npos)
                shell[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        return shell;
    }
    // Clicks the middle of a window.
    bool clickMiddle(const std::string& window)
    {
        std::map<std::string, int> shell = geometry(window);
        if (!shell.count("WIDTH"))
            return false;
        return xdotool({ "mousemove", "--sync", std::to_string(shell["X"] + shell["WIDTH"] / 2),
                           std::to_string(shell["Y"] + shell["HEIGHT"] / 2), "click", "1" })
            .has_value();
    }

    // A shown window of the process whose title starts with `prefix`.
    std::optional<std::string> waitForWindow(pid_t pid, const std::string& prefix, Clock::duration timeout)
    {
        const auto deadline = Clock::now() + timeout;
        do {
            for (const std::string& w : windowsOf(pid))
                if (title(w).rfind(prefix, 0) == 0)
                    return w;
            std::this_thread::sleep_for(milliseconds(100));
        } while (Clock::now() < deadline);
        return std::nullopt;
    }
    bool waitForTitle(const std::string& window, const std::string& wanted)
    {
        const auto deadline = Clock::now() + seconds(20);
        while (title(window) != wanted) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return true;
    }
    bool waitUntilGone(pid_t pid, const std::string& window)
    {
        const auto deadline = Clock::now() + seconds(20);
        for (;;) {
            const std::vector<std::string> shown = windowsOf(pid);
            if (std::find(shown.begin(), shown.end(), window) == shown.end())
                return true;
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(100));
        }
    }

    // The whole screen as a PNG, for a look after a failed run.
    void screenshot(const fs::path& file)
    {
        kvbench::runToEnd({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "x11grab",
            "-video_size", kScreen, "-i", m_display, "-frames:v", "1", "-y", file.string() });
    }

private:
    std::string m_display;
    fs::path m_folder;
};

struct Run {
    fs::path folder;
    std::unique_ptr<kvtest::GuiDisplay> display;
    bool failed = false;
    bool keep = false;
    ~Run()
    {
        display.reset();
        if (!failed && !keep && !folder.empty()) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
};

Run& theRun()
{
    static Run run;
    return run;
}

// Kelvo from its start to the armed recording: the new-project wizard in
// full-screen mode at 10 frames a second. An empty text when it went well,
// else what failed.
std::string armFullScreenRecording(Desktop& desktop, kvtest::LaunchedProgram& kelvo, const fs::path& folder)
{
    const pid_t pid = kelvo.pid();
    auto main = desktop.waitForWindow(pid, "Kelvaro", seconds(60));
    if (!main)
        return "Kelvo showed no main window";
    // The splash picture over the main window goes with a click.
    const auto splashUp = Clock::now() + seconds(10);
    std::vector<std::string> shown;
    while ((shown = desktop.windowsOf(pid)).size() < 2 && Clock::now() < splashUp)
        std::this_thread::sleep_for(milliseconds(50));
    if (shown.size() == 2)
        desktop.clickMiddle(shown.back());
    const auto settled = Clock::now() + seconds(30);
    while ((shown = desktop.windowsOf(pid)).size() != 1 && Clock::now() < settled)
        std::this_thread::sleep_for(milliseconds(100));
    if (shown.size() != 1)
        return "the splash picture stayed";
    main = shown.front();

    // File > New by its key; a click into the window settles the focus when
    // the window manager is still handing it back from the splash.
    std::optional<std::string> wizard;
    for (int attempt = 0; attempt < 2 && !wizard; ++attempt) {
        desktop.activate(*main);
        if (attempt > 0)
            desktop.clickMiddle(*main);
        desktop.key("ctrl+n");
        wizard = desktop.waitForWindow(pid, "Create new project", seconds(10));
    }
    if (!wizard)
        return "Ctrl+N opened no wizard";
    if (!desktop.type("bench") || !desktop.key("Return")
        || !desktop.waitForTitle(*wizard, "Choose capture mode"))
        return "the wizard did not take the project's name";
    // Window, area, full screen: the third mode.
    if (!desktop.key("Down") || !desktop.key("Down") || !desktop.key("Return")
        || !desktop.waitForTitle(*wizard, "Capture full screen"))
        return "the wizard did not take the full-screen mode";
    // End puts the rate slider at 10 a second, wherever it is in the focus
    // chain; on the page's other controls the key does nothing.
    for (int i = 0; i < 20; ++i)
        if (!desktop.key("Tab") || !desktop.key("End"))
            return "xdotool failed";
    // Twenty steps round the page's chain end on Cancel; Finish comes before.
    desktop.screenshot(folder / "wizard_ready.png");
    if (!desktop.key("shift+Tab") || !desktop.key("Return"))
        return "xdotool failed";
    if (!desktop.waitUntilGone(pid, *wizard))
        return "Finish did not close the wizard";
    return {};
}

using kvbench::Motion;

void kelvoRecording(benchmark::State& state, int recordSeconds, Motion scene)
{
    Run& run = theRun();
    if (!run.display)
        return state.SkipWithError("no private desktop (Xvfb with openbox)");
    Desktop desktop(run.display->name(), run.folder);
    for (auto _ : state) {
        // Each recording starts from a fresh home, as the first did: the
        // wizard would otherwise ask whether to overwrite the last project.
        const fs::path home = run.folder / "kelvo-home";
        fs::remove_all(home);
        std::map<std::string, std::string> env = kvtest::privateDesktopEnvironment(desktop.name(), home);
        env["SDL_AUDIODRIVER"] = "dummy";
        auto kelvo = kvtest::LaunchedProgram::start({ KV_KELVO_PROGRAM }, env, run.folder / "kelvo.log");
        if (!kelvo)
            return state.SkipWithError("kelvo cannot be started");
        auto fail = [&](const std::string& why) {
            run.failed = true;
            desktop.screenshot(run.folder / "failed.png");
            state.SkipWithError((why + " (see " + run.folder.string() + ")").c_str());
        };
        if (const std::string why = armFullScreenRecording(desktop, *kelvo, run.folder); !why.empty())
            return fail(why);

        auto painter = kvbench::startPainter(desktop.name(), true, scene);
        if (scene != Motion::Still && !painter)
            return fail("the painter cannot be started");
        std::this_thread::sleep_for(milliseconds(500)); // its window maps and the motion runs

        const pid_t pid = kelvo->pid();
        const double cpuBefore = processCpuSeconds(pid);
        const auto start = Clock::now();
        if (cpuBefore < 0 || !desktop.key("alt+s"))
            return fail("the start key could not be sent");
        long largestKb = 0;
        while (secondsSince(start) < recordSeconds && largestKb < kMemoryLimitKb) {
            largestKb = std::max(largestKb, residentKb(pid));
            std::this_thread::sleep_for(milliseconds(100));
        }
        const bool stoppedEarly = largestKb >= kMemoryLimitKb;
        if (!desktop.key("alt+s"))
            return fail("the stop key could not be sent");
        const double recorded = secondsSince(start);
        const double cpu = processCpuSeconds(pid) - cpuBefore;
        painter.reset();

        // After the stop the frames still queued are packed and the project
        // is saved.
        const fs::path project = home / "Documents" / "bench" / "bench.kvr";
        const auto deadline = Clock::now() + seconds(300);
        while (!fs::exists(project) && Clock::now() < deadline && kelvo->running()) {
            largestKb = std::max(largestKb, residentKb(pid));
            std::this_thread::sleep_for(milliseconds(100));
        }
        const double saved = secondsSince(start) - recorded;
        const double cpuToSave = processCpuSeconds(pid) - cpuBefore - cpu;
        if (!fs::exists(project))
            return fail("no project was saved");
        // Kelvo ends as a user ends it (message boxes answered with Esc, the
        // main window closed), which stores the rate in its profile.
        const auto closing = Clock::now() + seconds(60);
        while (kelvo->running() && Clock::now() < closing) {
            for (const std::string& w : desktop.windowsOf(pid)) {
                desktop.activate(w);
                desktop.key(desktop.geometry(w)["WIDTH"] >= 800 ? "alt+F4" : "Escape");
            }
            kelvo->waitForExit(milliseconds(500));
        }
        const std::string profile = readFile(home / ".config/MORVANE/Kelvo.ini");
        if (profile.find("capture_rate=10") == std::string::npos)
            return fail("the wizard did not set the rate to 10");

        kv::glimpser loaded;
        if (!loaded.load(project))
            return fail("the saved project does not load");
        const size_t frames = loaded.frames.size();
        const double share = cpu / recorded;
        state.SetIterationTime(share);
        state.counters["cpu_share_%"] = 100 * share;
        state.counters["rss_max_MB"] = double(largestKb) / 1024;
        state.counters["frames"] = double(frames);
        kvbench::addNote(
            "kelvo recording full screen %s (%s) at 10/s: %.1f s, %zu frames, CPU %.2f s = %.1f%% of one "
            "core, %.2f ms a frame; "
            "after the stop %.1f s and %.2f s CPU until the project was saved (%.1f MB); "
            "largest resident memory %.0f MB%s",
            kScreen, kvbench::nameOf(scene), recorded, frames, cpu, 100 * share,
            1000 * cpu / double(std::max<size_t>(1, frames)), saved, cpuToSave,
            double(fs::file_size(project)) / 1e6, double(largestKb) / 1024,
            stoppedEarly ? "; STOPPED EARLY: its memory passed 4 GB" : "");
    }
}

void ffmpegRecording(benchmark::State& state, int recordSeconds, Motion scene, kvbench::FfmpegForm form)
{
    Run& run = theRun();
    if (!run.display)
        return state.SkipWithError("no private desktop (Xvfb with openbox)");
    const fs::path out = run.folder / "ffmpeg.flv";
    for (auto _ : state) {
        auto painter = kvbench::startPainter(run.display->name(), true, scene);
        if (scene != Motion::Still && !painter)
            return state.SkipWithError("the painter cannot be started");
        std::this_thread::sleep_for(milliseconds(500));
        const kvbench::FfmpegRecording r
            = kvbench::recordWithFfmpeg(run.display->name(), kScreen, recordSeconds, out, form);
        painter.reset();
        if (!r.error.empty())
            return state.SkipWithError(r.error.c_str());
        const double share = r.cpuSeconds / r.wallSeconds;
        state.SetIterationTime(share);
        state.counters["cpu_share_%"] = 100 * share;
        state.counters["frames"] = r.frames;
        char file[32] = "";
        if (form == kvbench::FfmpegForm::Flashsv)
            std::snprintf(file, sizeof file, " (%.1f MB)", double(fs::file_size(out)) / 1e6);
        kvbench::addNote("ffmpeg %s %s (%s) at 10/s: %.1f s, %d frames, CPU %.2f s = %.2f%% of one core, "
                         "%.2f ms a frame%s",
            kvbench::describe(form), kScreen, kvbench::nameOf(scene), r.wallSeconds, r.frames, r.cpuSeconds,
            100 * share, 1000 * r.cpuSeconds / std::max(1, r.frames), file);
        if (form != kvbench::FfmpegForm::Flashsv)
            kvbench::noteGrabShare(std::string(kScreen) + " (" + kvbench::nameOf(scene) + ")", form, share);
    }
    std::error_code ec;
    fs::remove(out, ec);
}

} // namespace

int main(int argc, char** argv)
{
    if (int painted = 0; kvbench::runAsPainter(argc, argv, painted))
        return painted;
    kvbench::BenchOptions args(argc, argv);
    int recordSeconds = args.flag("--quick") ? 10 : 60;
    recordSeconds = args.number("--seconds", recordSeconds, 1, 3600);
    Run& run = theRun();
    run.keep = args.flag("--keep");
    run.folder = fs::temp_directory_path() / ("kv_kelvo_record_bench_" + std::to_string(getpid()));
    fs::create_directories(run.folder);
    std::string why;
    run.display = kvtest::GuiDisplay::start(run.folder, std::string(kScreen) + "x24", &why);
    if (!run.display)
        std::fprintf(stderr, "no private desktop: %s\n", why.c_str());

    using kvbench::FfmpegForm;
    const std::string suffix = "/iterations:1/manual_time";
    for (const Motion scene : { Motion::Stripes, Motion::Terminal, Motion::Still }) {
        const std::string where = std::string("fullscreen/") + kScreen + "/" + kvbench::nameOf(scene);
        const std::string kelvo = "KelvoRecordingCpuShare/" + where;
        const std::vector<std::pair<std::string, FfmpegForm>> baselines {
            { "FfmpegX11grabOnlyCpuShare/" + where, FfmpegForm::GrabOnly },
            { "FfmpegX11grabCopyCpuShare/" + where, FfmpegForm::GrabCopy },
            { "FfmpegX11grabFlashsvCpuShare/" + where, FfmpegForm::Flashsv },
        };
        auto add = [](const std::string& name, std::function<void(benchmark::State&)> body) {
            benchmark::RegisterBenchmark(name.c_str(), std::move(body))
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        };
        add(kelvo, [=](benchmark::State& state) { kelvoRecording(state, recordSeconds, scene); });
        for (const auto& [name, form] : baselines) {
            if (scene == Motion::Still && form == FfmpegForm::Flashsv)
                continue;
            add(name, [=, form = form](benchmark::State& state) {
                ffmpegRecording(state, recordSeconds, scene, form);
            });
            if (scene == Motion::Still)
                kvbench::compare(kelvo + suffix, name + suffix);
            else
                kvbench::compareSameFrames(kelvo + suffix, name + suffix);
        }
    }
    kv::installProjectObjects();
    const int code = kvbench::runBenchmarks(argc, argv);
    if (run.failed || run.keep)
        std::printf("what the run left: %s\n", run.folder.string().c_str());
    return code;
}

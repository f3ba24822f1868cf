// A projector from start to its first painted frame, and the memory it holds
// while playing, beside chromium opening the same movie's exported HTML page
// (the same player, in a browser) in the same run, both on one private Xvfb.
//
// The movie is ffmpeg's test picture (320 x 240, 10 frames per second,
// 3 s). A start is timed from the spawn until the screen shows the movie:
// a fifth of the screen's sampled pixels strongly coloured (the picture's
// bars; the programs' own backgrounds are grey, black or white). Memory is
// the proportional set size (PSS) of the program and all its child
// processes, read 3 s after the first frame.
//
// Options: --runs N (default 5) starts of each program.
// Output: the usual table (manual time = start to first frame), the ratio of
// the means, and a note with the medians and the memory of each.
#include "bench_options.h"
#include "median.h"
#include "ratio_reporter.h"

#include "export/html_page.h"
#include "export/page_player.h"
#include "platform/app_services.h"
#include "player/projector_packager.h"
#include "support/gui/launched_program.h"
#include "support/xvfb_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Subject {
    std::string name;
    std::vector<std::string> command;
    fs::path home;
    std::vector<double> seconds;
    std::vector<double> pssMiB;
};

struct Setup {
    std::unique_ptr<kvtest::XvfbServer> xvfb;
    Display* display = nullptr;
    fs::path folder;
};

Setup& setup()
{
    static Setup s;
    return s;
}

// A fifth of a sparse grid of the screen's pixels has strongly coloured pixels.
bool moviePainted(Display* d)
{
    const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image)
        return false;
    int coloured = 0, sampled = 0;
    for (int y = 0; y < h; y += 8)
        for (int x = 0; x < w; x += 8) {
            const unsigned long p = XGetPixel(image, x, y);
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
            coloured += std::max({ r, g, b }) - std::min({ r, g, b }) > 100;
            ++sampled;
        }
    XDestroyImage(image);
    // The movie covers 320 x 240 of 1280 x 800 pixels: 7.5 % of the screen.
    return coloured * 100 > sampled * 5;
}

// The process and its descendants.
std::set<int> processTree(int root)
{
    std::set<int> tree { root };
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            const size_t close = line.rfind(')');
            if (close == std::string::npos)
                continue;
            char state = 0;
            int ppid = 0;
            if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && tree.count(ppid)
                && tree.insert(std::stoi(name)).second)
                grew = true;
        }
    }
    return tree;
}

double pssMiB(int root)
{
    long kib = 0;
    for (int pid : processTree(root)) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        for (std::string line; std::getline(rollup, line);)
            if (line.rfind("Pss:", 0) == 0)
                kib += std::stol(line.substr(4));
    }
    return double(kib) / 1024.0;
}

void play(benchmark::State& state, Subject* subject)
{
    Setup& s = setup();
    std::map<std::string, std::string> env
        = kvtest::privateDesktopEnvironment(s.xvfb->displayName(), subject->home);
    if (geteuid() == 0)
        env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--no-sandbox";
    for (auto _ : state) {
        const auto start = Clock::now();
        auto program = kvtest::LaunchedProgram::start(subject->command, env, subject->home / "program.log");
        if (!program) {
            state.SkipWithError("the program cannot be started");
            break;
        }
        const auto deadline = start + std::chrono::seconds(60);
        while (!moviePainted(s.display) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto shown = Clock::now();
        if (shown >= deadline) {
            state.SkipWithError(("no movie on the screen within 60 s: " + program->output()).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        subject->seconds.push_back(std::chrono::duration<double>(shown - start).count());
        std::this_thread::sleep_for(std::chrono::seconds(3));
        subject->pssMiB.push_back(pssMiB(program->pid()));
        // The browser's helpers go with it; anything left is ended by its id.
        const std::set<int> tree = processTree(program->pid());
        program->stop();
        for (int pid : tree)
            if (pid != program->pid())
                kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

} // namespace

int main(int argc, char** argv)
{
    kvbench::BenchOptions options(argc, argv);
    const int runs = options.number("--runs", 5, 1, 100);

    Setup& s = setup();
    s.folder = fs::temp_directory_path() / ("kv_projector_bench." + std::to_string(getpid()));
    fs::create_directories(s.folder / "movie");
    const fs::path movie = s.folder / "movie" / "movie.swf";
    {
        auto ffmpeg = kvtest::LaunchedProgram::start(
            { "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10", "-t",
                "3", "-c:v", "flashsv", movie.string() },
            {}, s.folder / "ffmpeg.log");
        if (!ffmpeg || ffmpeg->waitForExit(std::chrono::seconds(60)) != 0) {
            std::fprintf(stderr, "ffmpeg could not make the test movie\n");
            return 1;
        }
    }
    const fs::path page = s.folder / "movie" / "movie.html";
    const fs::path programFolder = kv::appServices().GetProgramFolder();
    if (kv::FileResult r = kv::WritePagePlayerFiles(programFolder, movie); !r) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    if (kv::FileResult r = kv::WriteHtmlPage({ 320, 240, 0, "", "" }, movie, page, "preview.htm", 1); !r) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    const fs::path projector = s.folder / "movie" / "movie.exe";
    if (kv::FileResult r = kv::ProjectorPackager::Build(
            { KV_PLAYER_STUB, movie, projector, "Movie", kv::ProjectorOptions {}.flags() });
        !r) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }

    s.xvfb = kvtest::XvfbServer::start("1280x800x24");
    if (!s.xvfb || !(s.display = XOpenDisplay(s.xvfb->displayName().c_str()))) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    static Subject subjects[] = {
        { "projector/kvplayer", { projector.string() }, s.folder / "projector", {}, {} },
        { "projector/chromium_page",
            { "chromium", "--no-sandbox", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--window-size=800,600",
                "--user-data-dir=" + (s.folder / "chromium-profile").string(),
                "--app=file://" + page.string() },
            s.folder / "chromium", {}, {} },
    };
    for (Subject& subject : subjects) {
        fs::create_directories(subject.home);
        benchmark::RegisterBenchmark(subject.name.c_str(), play, &subject)
            ->UseManualTime()
            ->Iterations(runs)
            ->Unit(benchmark::kMillisecond);
    }
    const std::string suffix = "/iterations:" + std::to_string(runs) + "/manual_time";
    kvbench::compare(subjects[0].name + suffix, subjects[1].name + suffix);

    const int result = kvbench::runBenchmarks(argc, argv);
    for (const Subject& subject : subjects)
        std::printf("%s: median start to first frame %.0f ms, median memory while playing %.0f MiB PSS\n",
            subject.name.c_str(), kvbench::median(subject.seconds) * 1000, kvbench::median(subject.pssMiB));
    XCloseDisplay(s.display);
    s.xvfb.reset();
    std::error_code ec;
    fs::remove_all(s.folder, ec);
    return result;
}

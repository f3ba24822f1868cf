// How soon an exported movie's page, opened from the disk, shows the movie's
// first picture: in chromium and in firefox-esr (when installed), through
// tests/web/page_loading.mjs, on the machine's own clock. The movie is a busy
// full-colour recording that never repeats: 45 s of a 1200 × 850 window at 8
// pictures a second, a new 240 × 200 picture of random colours each time (no
// compressor shrinks it) over the first picture of the whole window, a movie
// of about 62 MB. It is exported and given its page as the program does.
//
//   page_open_bench [--runs 3] [--keep DIR] [--page FILE.html]
//                   [--baseline-page FILE.html]
//
// --keep DIR            export the movie and its page into DIR and keep them.
// --page FILE           time this page instead of exporting one.
// --baseline-page FILE  time that page too, in the same run, and print each
//                       browser's time to the first picture as a ratio to it
//                       (for instance the page of the same movie written by
//                       an earlier build, through --keep).
//
// Each run is a fresh browser that has opened one small page first, as a
// browser already running; the time of a run is from the page's navigation to
// the first frame drawn with the movie (for a page without a loading sign,
// when its player had the movie). After the table it prints per page and
// browser the medians of that time, of the first frame the page drew at all
// and of its loading sign.
#include "bench_options.h"
#include "child_process.h"
#include "median.h"
#include "ratio_reporter.h"

#include "core/document/glimpser.h"
#include "core/imaging/act_palette.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"
#include "export/export_job.h"
#include "export/html_page.h"
#include "export/page_player.h"
#include "platform/app_services.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1200, kHeight = 850;
constexpr int kFramesPerSecond = 8, kSeconds = 45;
constexpr int kBlockWidth = 240, kBlockHeight = 200;

// A picture of random colours, packed as a recording packs it.
kv::PackedImage noise(int width, int height, std::mt19937& random)
{
    kv::SurfacePtr s = kv::surface_alloc(width, height, 24, 0xFF0000, 0xFF00, 0xFF);
    for (int y = 0; y < height; ++y)
        for (uint8_t *px = s->row(y), *end = px + width * 3; px < end; px += 3) {
            const uint32_t v = random();
            px[0] = uint8_t(v), px[1] = uint8_t(v >> 8), px[2] = uint8_t(v >> 16);
        }
    return kv::lossless_encode(*s, kv::PACK_LZO);
}

void addFrame(kv::glimpser& project, uint32_t time, kv::Rect rect, kv::PackedImage packed)
{
    auto item = std::make_unique<kv::rect_item>();
    item->time = time;
    item->count = 1;
    item->kinds[0] = kv::BLOCK_PACKED;
    item->rects[0] = rect;
    item->data[0] = std::move(packed);
    project.frames.push_back(std::move(item));
    project.end_time = std::max(project.end_time, time);
}

// Exports the recording into folder as "busy.swf" with its page "busy.html";
// the page's path, or none after printing why.
std::optional<fs::path> exportPage(const fs::path& folder)
{
    kv::glimpser project;
    project.capture_rect = project.canvas_rect = { 0, 0, kWidth, kHeight };
    project.name = "busy";
    std::mt19937 random(45);
    addFrame(project, 0, project.canvas_rect, noise(kWidth, kHeight, random));
    for (int n = 1; n < kSeconds * kFramesPerSecond; ++n) {
        // Across the window and down, never twice in the same place.
        const int x = (n * 97) % (kWidth - kBlockWidth), y = (n * 61) % (kHeight - kBlockHeight);
        addFrame(project, uint32_t(n * 1000 / kFramesPerSecond),
            kv::Rect::fromSize(x, y, kBlockWidth, kBlockHeight), noise(kBlockWidth, kBlockHeight, random));
    }

    const fs::path movie = folder / "busy.swf", page = folder / "busy.html";
    kv::WorkerJob job;
    job.project = &project;
    job.options.outputPath = movie;
    job.options.highQuality = true;
    job.options.palette = kv::builtin_palette_windows();
    const kv::ExportResult exported = kv::ExportSwf(job);
    if (!exported.ok()) {
        std::fprintf(stderr, "the export failed: %s\n", exported.error.c_str());
        return std::nullopt;
    }
    const fs::path programFolder = kv::appServices().GetProgramFolder();
    if (kv::FileResult r = kv::WritePagePlayerFiles(programFolder, movie); !r) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return std::nullopt;
    }
    const kv::HtmlPageMovie pageMovie { kWidth, kHeight, exported.playbarStyle, "", "" };
    if (kv::FileResult r = kv::WriteHtmlPage(pageMovie, movie, page, "preview.htm", 1); !r) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return std::nullopt;
    }
    std::printf("movie %s: %.1f MB, %d frames\n", movie.string().c_str(), double(fs::file_size(movie)) / 1e6,
        kSeconds * kFramesPerSecond);
    return page;
}

struct Subject {
    std::string name; // of the benchmark
    fs::path page;
    std::string browser; // chromium, firefox
    fs::path out; // the runs' screenshots and results
    std::vector<double> pictureMs, firstFrameMs, signMs;
};

void openPage(benchmark::State& state, Subject* s)
{
    for (auto _ : state) {
        const fs::path out = s->out / std::to_string(s->pictureMs.size());
        const bool ran = kvbench::runToEnd({ "node", KV_WEB_CHECKS_DIR "/page_loading.mjs", "--page",
            s->page.string(), "--width", std::to_string(kWidth + 100), "--height",
            std::to_string(kHeight + 200), "--out", out.string(), "--via", "file", "--browser", s->browser });
        QFile file(QString::fromStdString((out / "result.json").string()));
        const QJsonObject result = ran && file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll()).object()
            : QJsonObject();
        if (!result["loadedMs"].isDouble()) {
            state.SkipWithError("the page did not show the movie");
            return;
        }
        const double ms = result["loadedMs"].toDouble();
        s->pictureMs.push_back(ms);
        s->firstFrameMs.push_back(result["firstFrameMs"].toDouble(-1));
        s->signMs.push_back(result["signMs"].isDouble() ? result["signMs"].toDouble() : -1);
        state.SetIterationTime(ms / 1000);
    }
}

bool firefoxInstalled()
{
    return access("/usr/bin/firefox-esr", X_OK) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    kvbench::BenchOptions options(argc, argv);
    const int runs = options.number("--runs", 3, 1, 50);
    const std::optional<std::string> keep = options.value("--keep");
    const std::optional<std::string> given = options.value("--page");
    const std::optional<std::string> baseline = options.value("--baseline-page");

    std::string pattern = (fs::temp_directory_path() / "kv_page_open_bench-XXXXXX").string();
    const fs::path scratch = ::mkdtemp(pattern.data());
    fs::path page;
    if (given) {
        page = fs::absolute(*given);
    } else {
        const fs::path folder = keep ? fs::absolute(*keep) : scratch / "movie";
        fs::create_directories(folder);
        const std::optional<fs::path> written = exportPage(folder);
        if (!written)
            return 1;
        page = *written;
    }

    static std::vector<Subject> subjects;
    std::vector<std::string> browsers = { "chromium" };
    if (firefoxInstalled())
        browsers.push_back("firefox");
    else
        std::printf("firefox-esr is not installed: chromium only\n");
    for (const std::string& browser : browsers) {
        subjects.push_back({ "page_first_picture/" + browser, page, browser, scratch / browser, {}, {}, {} });
        if (baseline)
            subjects.push_back({ "page_first_picture/" + browser + "_baseline", fs::absolute(*baseline),
                browser, scratch / (browser + "_baseline"), {}, {}, {} });
    }
    const std::string suffix = "/iterations:" + std::to_string(runs) + "/manual_time";
    for (Subject& s : subjects) {
        benchmark::RegisterBenchmark(s.name.c_str(), openPage, &s)
            ->UseManualTime()
            ->Iterations(runs)
            ->Unit(benchmark::kMillisecond);
        if (baseline && s.name.ends_with("_baseline"))
            kvbench::compare(s.name.substr(0, s.name.size() - 9) + suffix, s.name + suffix);
    }

    const int result = kvbench::runBenchmarks(argc, argv);
    for (const Subject& s : subjects)
        std::printf("%s (%s): median first picture %.0f ms, first frame drawn %.0f ms, loading sign %.0f ms "
                    "(-1: none)\n",
            s.name.c_str(), s.page.filename().string().c_str(), kvbench::median(s.pictureMs, -1),
            kvbench::median(s.firstFrameMs, -1), kvbench::median(s.signMs, -1));
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return result;
}

// Exporting a recording of 1920 x 1080 screen content (a window dragged,
// typing, a ticking clock, still stretches) as an SWF movie of bitmap blocks:
// the image pass on every core and the movie driver, against ffmpeg encoding
// the same composed frames with its Screen Video encoder, both writing an SWF
// file. The recording is what the capture engine stores: per frame the
// bounding box of the change as a 24-bit LZO block.
//
// A full 10-minute recording (6000 frames) would take minutes for ffmpeg
// alone; the run uses kFrames frames (kFrames / 10 seconds) so that it ends
// within a minute. Prints both times per frame, frames per second and the ratio.
#include "core/document/glimpser.h"
#include "core/imaging/act_palette.h"
#include "core/imaging/packed_image.h"
#include "export/export_images.h"
#include "export/export_swf_bitmaps.h"
#include "ratio_reporter.h"
#include "swf/video/screen_scene.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 200;

// The changed rectangle between two frames of BGR rows; empty when equal.
kv::Rect ChangedArea(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int left = kWidth, top = kHeight, right = 0, bottom = 0;
    const size_t row = size_t(kWidth) * 3;
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* pa = a.data() + size_t(y) * row;
        const uint8_t* pb = b.data() + size_t(y) * row;
        if (std::memcmp(pa, pb, row) == 0)
            continue;
        int x0 = 0, x1 = kWidth - 1;
        while (std::memcmp(pa + x0 * 3, pb + x0 * 3, 3) == 0)
            ++x0;
        while (std::memcmp(pa + x1 * 3, pb + x1 * 3, 3) == 0)
            --x1;
        left = std::min(left, x0), right = std::max(right, x1 + 1);
        top = std::min(top, y), bottom = y + 1;
    }
    return right > left ? kv::Rect { left, top, right, bottom } : kv::Rect {};
}

struct Recording {
    fs::path folder;
    fs::path raw; // the composed frames, for ffmpeg
    std::unique_ptr<kv::glimpser> project;

    Recording()
        : project(std::make_unique<kv::glimpser>())
    {
        std::string pattern = (fs::temp_directory_path() / "kvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        raw = folder / "screen.bgr";
        project->capture_rect = project->canvas_rect = { 0, 0, kWidth, kHeight };
        std::ofstream out(raw, std::ios::binary);
        kvtest::ScreenCanvas canvas(kWidth, kHeight);
        std::vector<uint8_t> previous;
        for (int n = 0; n < kFrames; ++n) {
            kvtest::desktopFrame(canvas, n);
            out.write(reinterpret_cast<const char*>(canvas.pixels.data()), std::streamsize(canvas.pixels.size()));
            const kv::Rect changed = n == 0 ? kv::Rect { 0, 0, kWidth, kHeight } : ChangedArea(previous, canvas.pixels);
            previous = canvas.pixels;
            auto frame = std::make_unique<kv::rect_item>();
            frame->time = uint32_t(n) * 100;
            if (!changed.isEmpty()) {
                kv::SurfacePtr block
                    = kv::surface_alloc(changed.width(), changed.height(), 24, 0xFF0000, 0xFF00, 0xFF);
                for (int y = 0; y < changed.height(); ++y)
                    std::memcpy(block->row(y),
                        &canvas.pixels[(size_t(changed.top + y) * kWidth + size_t(changed.left)) * 3],
                        size_t(changed.width()) * 3);
                frame->count = 1;
                frame->kinds[0] = kv::BLOCK_PACKED;
                frame->rects[0] = changed;
                frame->data[0] = kv::lossless_encode(*block, kv::PACK_LZO);
            }
            project->frames.push_back(std::move(frame));
        }
        project->end_time = uint32_t(kFrames - 1) * 100;
        if (!out)
            std::abort();
    }
    ~Recording() { fs::remove_all(folder); }
};

const Recording& recording()
{
    static Recording r;
    return r;
}

bool ExportOurs(const fs::path& swf)
{
    auto copy = recording().project->clone();
    return copy && kv::PrepareExportImages(*copy, kv::EXPORT_QUALITY_HIGH, nullptr, false)
        && kv::ExportSwfBitmaps(swf, *copy, nullptr).ok();
}

bool EncodeWithFfmpeg(const fs::path& raw, const fs::path& swf)
{
    std::vector<std::string> args = { "ffmpeg", "-v", "error", "-nostdin", "-f", "rawvideo", "-pix_fmt", "bgr24",
        "-s", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", "10", "-i", raw.string(), "-c:v",
        "flashsv", "-y", swf.string() };
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0
        && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <class Encode> void Run(benchmark::State& state, Encode encode, const char* name)
{
    recording();
    const fs::path swf = recording().folder / (std::string(name) + ".swf");
    for (auto _ : state)
        if (!encode(swf)) {
            state.SkipWithError("the export failed");
            return;
        }
    state.counters["frames_per_second"]
        = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["output_bytes"] = double(fs::file_size(swf));
}

void OurSwfExport(benchmark::State& state)
{
    kv::act_palette_select("windows");
    Run(state, ExportOurs, "ours");
}

void FfmpegScreenVideo(benchmark::State& state)
{
    Run(state, [](const fs::path& swf) { return EncodeWithFfmpeg(recording().raw, swf); }, "ffmpeg");
}

BENCHMARK(OurSwfExport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(FfmpegScreenVideo)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

const bool registered
    = kvbench::compare("OurSwfExport/iterations:2/real_time", "FfmpegScreenVideo/iterations:2/real_time");

} // namespace

KV_BENCHMARK_MAIN()

// Encoding 100 frames of 1920 x 1080 screen content (a window dragged,
// typing, a ticking clock, still stretches) as a Screen Video movie: our
// video object against ffmpeg's own Screen Video encoder on the same frames,
// both reading them from the same raw file and writing an SWF file. Prints
// the time ratio and the ratio of the output sizes. ffmpeg runs twice: with
// its defaults (a key frame every 12 frames) and with key frames as far apart
// as ours. ffmpeg's blocks are 64 x 64 pixels; ours run with the export's
// 32 x 32 blocks and with ffmpeg's 64 x 64. Smaller blocks cost size: every
// block is its own zlib stream with its own code tables.
#include "child_process.h"
#include "ratio_reporter.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"
#include "swf/video/hf_video.h"
#include "swf/video/screen_scene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 100;

struct Frames {
    fs::path folder;
    fs::path raw;

    Frames()
    {
        std::string pattern = (fs::temp_directory_path() / "kvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        raw = folder / "screen.bgr";
        std::ofstream out(raw, std::ios::binary);
        kvtest::ScreenCanvas canvas(kWidth, kHeight);
        for (int n = 0; n < kFrames; ++n) {
            kvtest::desktopFrame(canvas, n);
            out.write(
                reinterpret_cast<const char*>(canvas.pixels.data()), std::streamsize(canvas.pixels.size()));
        }
        if (!out)
            std::abort();
    }
    ~Frames() { fs::remove_all(folder); }
};

const Frames& frames()
{
    static Frames f;
    return f;
}

// Defined ahead of sizeRatios below, so that it is still there when that
// prints at exit.
std::map<std::string, uintmax_t> g_outputSizes;

bool EncodeWithHFVideo(const fs::path& raw, const fs::path& swf, int block)
{
    kv::ResetCharacterIds();
    kv::HFStage stage;
    stage.rate = 10;
    stage.version = 7;
    stage.width = kWidth * 20;
    stage.height = kHeight * 20;
    kv::HFVideo video;
    video.Init(kWidth, kHeight, block, block);
    video.AddToFrame(stage.GetFrame(0), stage);
    // Rows of 1920 × 3 bytes need no padding: the file reads straight in.
    kv::SurfacePtr picture = kv::surface_alloc(kWidth, kHeight, 24, 0xFF0000, 0xFF00, 0xFF);
    std::ifstream in(raw, std::ios::binary);
    for (int n = 0; n < kFrames; ++n) {
        if (!in.read(reinterpret_cast<char*>(picture->pixels()), std::streamsize(picture->unpacked_size())))
            return false;
        video.DrawImage(*picture, 0, 0);
        video.AddFrame(stage.GetFrame(uint32_t(n)));
    }
    video.GetStreamTag();
    return bool(stage.WriteMovie(swf));
}

bool EncodeWithFfmpeg(const fs::path& raw, const fs::path& swf, const std::vector<std::string>& options)
{
    std::vector<std::string> args = { "ffmpeg", "-v", "error", "-nostdin", "-f", "rawvideo", "-pix_fmt",
        "bgr24", "-s", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", "10", "-i", raw.string(),
        "-c:v", "flashsv" };
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), { "-y", swf.string() });
    return kvbench::runToEnd(args);
}

template <class Encode> void Run(benchmark::State& state, const char* name, Encode encode)
{
    const fs::path swf = frames().folder / (std::string(name) + ".swf");
    for (auto _ : state)
        if (!encode(frames().raw, swf)) {
            state.SkipWithError("the encoder failed");
            return;
        }
    g_outputSizes[name] = fs::file_size(swf);
    state.counters["output_bytes"] = double(fs::file_size(swf));
}

void OurScreenVideo(benchmark::State& state)
{
    Run(state, "ours",
        [](const fs::path& raw, const fs::path& swf) { return EncodeWithHFVideo(raw, swf, 32); });
}

void OurScreenVideoBlocks64(benchmark::State& state)
{
    Run(state, "ours_64",
        [](const fs::path& raw, const fs::path& swf) { return EncodeWithHFVideo(raw, swf, 64); });
}

void FfmpegScreenVideo(benchmark::State& state)
{
    Run(state, "ffmpeg",
        [](const fs::path& raw, const fs::path& swf) { return EncodeWithFfmpeg(raw, swf, {}); });
}

void FfmpegScreenVideoSameKeySpacing(benchmark::State& state)
{
    Run(state, "ffmpeg_g601", [](const fs::path& raw, const fs::path& swf) {
        return EncodeWithFfmpeg(raw, swf, { "-g", "601" });
    });
}

// Printed after the runs: output sizes as ratios, like the times.
struct SizeRatios {
    ~SizeRatios()
    {
        auto& sizes = g_outputSizes;
        for (const char* subject : { "ours", "ours_64" })
            for (const char* baseline : { "ffmpeg", "ffmpeg_g601" })
                if (sizes.count(subject) && sizes.count(baseline) && sizes[baseline] > 0)
                    std::printf("size ratio %s / %s = %.3f (%ju / %ju bytes)\n", subject, baseline,
                        double(sizes[subject]) / double(sizes[baseline]), sizes[subject], sizes[baseline]);
    }
} sizeRatios;

BENCHMARK(OurScreenVideo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OurScreenVideoBlocks64)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(FfmpegScreenVideo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(FfmpegScreenVideoSameKeySpacing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const bool registered = [] {
    for (const char* subject : { "OurScreenVideo", "OurScreenVideoBlocks64" })
        for (const char* baseline : { "FfmpegScreenVideo", "FfmpegScreenVideoSameKeySpacing" })
            kvbench::compare(std::string(subject) + "/iterations:3/real_time",
                std::string(baseline) + "/iterations:3/real_time");
    return true;
}();

} // namespace

KV_BENCHMARK_MAIN()

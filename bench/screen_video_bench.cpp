// Encoding 100 frames of 1920 x 1080 screen content as a Screen Video movie:
// our video object against ffmpeg's own Screen Video encoder on the same
// frames, both reading them from the same raw file and writing an SWF file.
// Prints the time ratios and the ratios of the output sizes, and each side's
// CPU time (ours spreads a frame's blocks over the cores, ffmpeg's encoder
// uses one).
//
// Two sets of frames: "made_up" (swf/video/screen_scene.h: a window dragged,
// typing, a ticking clock, still stretches, 1-bit glyphs over flat colours)
// and "text" (text_desktop.h: a document window with anti-aliased text that
// packs like a recorded one, about four times larger than the made-up set).
//
// ffmpeg's encoder has fixed settings: 64 x 64 blocks, zlib level 9, and by
// default a key frame every 12 frames. It runs twice: with its defaults and
// with key frames as far apart as ours (-g 601). Ours runs with the export's
// 32 x 32 blocks and with ffmpeg's 64 x 64; with the same blocks and key
// spacing both write the same block bytes. Smaller blocks cost size: every
// block is its own zlib stream with its own code tables and no history.
#include "child_process.h"
#include "ratio_reporter.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"
#include "swf/video/hf_video.h"
#include "swf/video/screen_scene.h"
#include "text_desktop.h"

#include <sys/resource.h>

#include <algorithm>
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

// The frame sets, each as one raw file of blue, green, red rows.
enum FrameSet { kMadeUp, kText, kFrameSets };
const char* const kSetNames[kFrameSets] = { "made_up", "text" };

struct Frames {
    fs::path folder;
    fs::path raw[kFrameSets];

    Frames()
    {
        std::string pattern = (fs::temp_directory_path() / "kvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        for (int set = 0; set < kFrameSets; ++set) {
            raw[set] = folder / (std::string(kSetNames[set]) + ".bgr");
            std::ofstream out(raw[set], std::ios::binary);
            kvtest::ScreenCanvas canvas(kWidth, kHeight);
            for (int n = 0; n < kFrames; ++n) {
                if (set == kMadeUp)
                    kvtest::desktopFrame(canvas, n);
                else
                    kvbench::desktopTextFrame(canvas, n);
                out.write(reinterpret_cast<const char*>(canvas.pixels.data()),
                    std::streamsize(canvas.pixels.size()));
            }
            if (!out)
                std::abort();
        }
    }
    ~Frames() { fs::remove_all(folder); }
};

const Frames& frames()
{
    static Frames f;
    return f;
}

double ownCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return kvbench::cpuSeconds(usage);
}

// Defined ahead of sizeRatios below, so that it is still there when that
// prints at exit.
std::map<std::string, uintmax_t> g_outputSizes;
std::map<std::string, double> g_cpuSeconds; // per encoding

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

// The ended encoder's CPU seconds, or a negative number when it failed.
double EncodeWithFfmpeg(const fs::path& raw, const fs::path& swf, const std::vector<std::string>& options)
{
    std::vector<std::string> args = { "ffmpeg", "-v", "error", "-nostdin", "-f", "rawvideo", "-pix_fmt",
        "bgr24", "-s", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", "10", "-i", raw.string(),
        "-c:v", "flashsv" };
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), { "-y", swf.string() });
    const std::unique_ptr<kvbench::ChildProcess> child = kvbench::ChildProcess::start(args, false, true);
    return child && child->wait() ? child->cpuSeconds() : -1;
}

// The encoders, each given the raw frames and the movie to write; each gives
// the CPU seconds it took, negative when it failed.
struct Encoder {
    const char* name;
    double (*encode)(const fs::path& raw, const fs::path& swf);
};

const Encoder kEncoders[] = {
    { "ours",
        [](const fs::path& raw, const fs::path& swf) {
            const double before = ownCpuSeconds();
            return EncodeWithHFVideo(raw, swf, 32) ? ownCpuSeconds() - before : -1;
        } },
    { "ours_64",
        [](const fs::path& raw, const fs::path& swf) {
            const double before = ownCpuSeconds();
            return EncodeWithHFVideo(raw, swf, 64) ? ownCpuSeconds() - before : -1;
        } },
    { "ffmpeg", [](const fs::path& raw, const fs::path& swf) { return EncodeWithFfmpeg(raw, swf, {}); } },
    { "ffmpeg_g601",
        [](const fs::path& raw, const fs::path& swf) {
            return EncodeWithFfmpeg(raw, swf, { "-g", "601" });
        } },
};

std::string runName(const Encoder& encoder, int set)
{
    return std::string(encoder.name) + "/" + kSetNames[set];
}

void Run(benchmark::State& state, const Encoder& encoder, int set)
{
    const std::string name = runName(encoder, set);
    const fs::path swf = frames().folder / (std::string(encoder.name) + "_" + kSetNames[set] + ".swf");
    double cpu = 0;
    for (auto _ : state) {
        const double seconds = encoder.encode(frames().raw[set], swf);
        if (seconds < 0) {
            state.SkipWithError("the encoder failed");
            return;
        }
        cpu += seconds;
    }
    g_outputSizes[name] = fs::file_size(swf);
    state.counters["output_bytes"] = double(fs::file_size(swf));
    state.counters["cpu_s"] = cpu / double(state.iterations());
    g_cpuSeconds[name] = cpu / double(state.iterations());
}

// Printed after the runs: output sizes and CPU times as ratios, like the
// times.
struct SizeRatios {
    ~SizeRatios()
    {
        auto& sizes = g_outputSizes;
        for (int set = 0; set < kFrameSets; ++set)
            for (const char* subject : { "ours", "ours_64" })
                for (const char* baseline : { "ffmpeg", "ffmpeg_g601" }) {
                    const std::string s = std::string(subject) + "/" + kSetNames[set];
                    const std::string b = std::string(baseline) + "/" + kSetNames[set];
                    if (sizes.count(s) && sizes.count(b) && sizes[b] > 0)
                        std::printf("size ratio %s / %s = %.3f (%ju / %ju bytes), CPU time ratio %.2f\n",
                            s.c_str(), b.c_str(), double(sizes[s]) / double(sizes[b]), sizes[s], sizes[b],
                            g_cpuSeconds[s] / std::max(g_cpuSeconds[b], 1e-9));
                }
    }
} sizeRatios;

const bool registered = [] {
    const std::string suffix = "/iterations:3/real_time";
    for (int set = 0; set < kFrameSets; ++set) {
        for (const Encoder& encoder : kEncoders)
            benchmark::RegisterBenchmark(("ScreenVideo/" + runName(encoder, set)).c_str(),
                [&encoder, set](benchmark::State& state) { Run(state, encoder, set); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->UseRealTime();
        for (const char* subject : { "ours", "ours_64" })
            for (const char* baseline : { "ffmpeg", "ffmpeg_g601" })
                kvbench::compare("ScreenVideo/" + std::string(subject) + "/" + kSetNames[set] + suffix,
                    "ScreenVideo/" + std::string(baseline) + "/" + kSetNames[set] + suffix);
    }
    return true;
}();

} // namespace

KV_BENCHMARK_MAIN()

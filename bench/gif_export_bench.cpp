// The animated GIF export of a 1920 x 1080 movie (20 recorded frames of busy
// blocks in the palette's colours) against ffmpeg's two-pass GIF (palettegen
// then paletteuse) of the same composed frames from a raw file, with the
// picture at the movie's end that the GIF shows last. Our side
// also unpacks the recorded blocks and composes the frames. Prints the time
// ratio and the ratio of the file sizes (the aim: at least twice as fast, no
// larger).
#include "child_process.h"
#include "composed_movie.h"
#include "core/imaging/act_palette.h"
#include "export/gif/export_gif.h"
#include "ratio_reporter.h"

#include <cstdio>

namespace {

namespace fs = std::filesystem;

kvbench::ComposedMovie& movie()
{
    static kvbench::ComposedMovie m(true);
    return m;
}

uintmax_t g_ours = 0, g_ffmpeg = 0;

void OurGif(benchmark::State& state)
{
    kv::GifExportOptions options;
    options.exportCursor = false;
    options.palette = kv::act_palette_current();
    options.outputPath = movie().folder / "ours.gif";
    for (auto _ : state)
        if (!kv::ExportGif(*movie().project.doc, options, nullptr).ok()) {
            state.SkipWithError("the export failed");
            return;
        }
    g_ours = fs::file_size(options.outputPath);
}

void FfmpegTwoPassGif(benchmark::State& state)
{
    const fs::path out = movie().folder / "ffmpeg.gif";
    std::vector<std::string> args = movie().ffmpegInput();
    args.insert(args.end(),
        { "-filter_complex", "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse", "-loop", "0", "-y",
            out.string() });
    for (auto _ : state)
        if (!kvbench::runToEnd(args)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    g_ffmpeg = fs::file_size(out);
}

struct SizeRatio {
    ~SizeRatio()
    {
        if (g_ours && g_ffmpeg)
            std::printf("size ratio ours / ffmpeg two-pass = %.4f (%ju / %ju bytes)\n",
                double(g_ours) / double(g_ffmpeg), g_ours, g_ffmpeg);
    }
} sizeRatio;

BENCHMARK(OurGif)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(FfmpegTwoPassGif)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const bool registered
    = kvbench::compare("OurGif/iterations:3/real_time", "FfmpegTwoPassGif/iterations:3/real_time");

} // namespace

KV_BENCHMARK_MAIN();

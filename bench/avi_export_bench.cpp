// The AVI export of a 1920 x 1080 movie (20 recorded frames of busy blocks,
// 21 video frames) against ffmpeg encoding the same composed frames from a
// raw file: uncompressed (rawvideo BGR24) and MPEG-4 at the best quality
// (quantiser 1). Our side also unpacks the recorded blocks and composes the
// frames. Prints the time ratios and the output sizes.
#include "child_process.h"
#include "composed_movie.h"
#include "export/avi/export_avi.h"
#include "ratio_reporter.h"

#include <cstdio>
#include <map>

namespace {

namespace fs = std::filesystem;

// Exports one movie to AVI with our exporter and with ffmpeg, in two formats, and compares times
// and file sizes. The movie is built on first use and shared by the benchmarks, which write into
// its folder. OurAvi and FfmpegAvi store the last output's size in g_sizes under a name;
// sizeRatios looks up the same names when the program ends, so they must match.
kvbench::ComposedMovie& movie()
{
    static kvbench::ComposedMovie m;
    return m;
}

std::map<std::string, uintmax_t> g_sizes;

void OurAvi(benchmark::State& state, const char* name, const char* encoder)
{
    kv::AviExportOptions options;
    options.compressor.encoder = encoder;
    options.compressor.max_width = options.compressor.max_height = 4096;
    options.exportCursor = false;
    options.outputPath = movie().folder / (std::string(name) + ".avi");
    for (auto _ : state)
        if (!kv::ExportAvi(*movie().project.doc, options, nullptr).ok()) {
            // Leaving here records no size, so sizeRatios prints no line for this pair.
            state.SkipWithError("the export failed");
            return;
        }
    g_sizes[name] = fs::file_size(options.outputPath);
}

void FfmpegAvi(benchmark::State& state, const char* name, std::vector<std::string> codec)
{
    const fs::path out = movie().folder / (std::string(name) + ".avi");
    std::vector<std::string> args = movie().ffmpegInput();
    // ffmpeg applies options to the next file named, so the codec must stand after the input and
    // before the output. With -y each iteration overwrites the previous one's file.
    args.insert(args.end(), codec.begin(), codec.end());
    args.insert(args.end(), { "-y", out.string() });
    for (auto _ : state)
        if (!kvbench::runToEnd(args)) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    g_sizes[name] = fs::file_size(out);
}

void OurUncompressed(benchmark::State& s)
{
    OurAvi(s, "ours_raw", "");
}
void OurMpeg4(benchmark::State& s)
{
    OurAvi(s, "ours_mpeg4", "mpeg4");
}
void FfmpegRawvideo(benchmark::State& s)
{
    FfmpegAvi(s, "ffmpeg_raw", { "-c:v", "rawvideo", "-pix_fmt", "bgr24" });
}
void FfmpegMpeg4(benchmark::State& s)
{
    FfmpegAvi(s, "ffmpeg_mpeg4", { "-c:v", "mpeg4", "-q:v", "1" });
}

struct SizeRatios {
    // Runs at program exit. g_sizes is defined earlier in the file and so is destroyed later,
    // which keeps it usable here.
    ~SizeRatios()
    {
        for (auto [ours, theirs] :
            { std::pair { "ours_raw", "ffmpeg_raw" }, std::pair { "ours_mpeg4", "ffmpeg_mpeg4" } })
            if (g_sizes.count(ours) && g_sizes.count(theirs) && g_sizes[theirs] > 0)
                std::printf("size ratio %s / %s = %.3f (%ju / %ju bytes)\n", ours, theirs,
                    double(g_sizes[ours]) / double(g_sizes[theirs]), g_sizes[ours], g_sizes[theirs]);
    }
} sizeRatios;

// Real time, because ffmpeg works in a child process and its CPU time would not show here.
BENCHMARK(OurUncompressed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(FfmpegRawvideo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OurMpeg4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(FfmpegMpeg4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// These strings must match the names Google Benchmark builds from the function, the iteration
// count and the clock, so a change to Iterations above must be repeated here.
const bool registered
    = kvbench::compare("OurUncompressed/iterations:3/real_time", "FfmpegRawvideo/iterations:3/real_time")
    && kvbench::compare("OurMpeg4/iterations:3/real_time", "FfmpegMpeg4/iterations:3/real_time");

} // namespace

KV_BENCHMARK_MAIN();

// JPEG decoding and encoding of a 1920 × 1080 screen-like picture, against
// libjpeg-turbo's own djpeg and cjpeg programs on the same files in the same
// run, with the same settings (floating-point DCT, quality 90 baseline,
// unsmoothed chroma upsampling). The programs' times include starting the
// process and reading and writing the files, a few milliseconds at most.
#include "child_process.h"
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/jpeg_encode.h"
#include "ratio_reporter.h"

#include "support/screen_picture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Files {
    std::filesystem::path dir;
    std::filesystem::path ppm;
    std::filesystem::path jpeg;
    kv::SurfacePtr surface;
    std::vector<uint8_t> jpegBytes;

    Files()
    {
        char name[] = "/tmp/kv-jpeg-bench-XXXXXX";
        dir = ::mkdtemp(name) ? name : "/tmp";
        ppm = dir / "screen.ppm";
        jpeg = dir / "screen.jpg";
        const auto picture = kvtest::makeScreenPicture(kWidth, kHeight);
        surface = kv::surface_create(kWidth, kHeight, 24, 0, 0xFF0000, 0xFF00, 0xFF);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = picture.pixel(x, y);
                uint8_t* out = surface->row(y) + x * 3;
                out[0] = p[2], out[1] = p[1], out[2] = p[0];
            }
        std::ofstream(ppm, std::ios::binary) << "P6\n"
                                             << kWidth << ' ' << kHeight << "\n255\n"
                                             << std::string(picture.rgb.begin(), picture.rgb.end());
        jpegBytes = kv::jpeg_encode(*surface, 90);
        std::ofstream(jpeg, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpegBytes.data()), std::streamsize(jpegBytes.size()));
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& files()
{
    static Files f;
    return f;
}

void OurDecode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::jpeg_decode(files().jpegBytes));
}

void DjpegDecode(benchmark::State& state)
{
    const std::string jpeg = files().jpeg.string();
    for (auto _ : state)
        if (!kvbench::runToEnd(
                { "djpeg", "-dct", "float", "-nosmooth", "-ppm", "-outfile", "/dev/null", jpeg })) {
            state.SkipWithError("djpeg did not run");
            break;
        }
}

void OurEncode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::jpeg_encode(*files().surface, 90));
}

void CjpegEncode(benchmark::State& state)
{
    const std::string ppm = files().ppm.string();
    for (auto _ : state)
        if (!kvbench::runToEnd(
                { "cjpeg", "-quality", "90", "-baseline", "-dct", "float", "-outfile", "/dev/null", ppm })) {
            state.SkipWithError("cjpeg did not run");
            break;
        }
}

BENCHMARK(OurDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DjpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OurEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CjpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool registered = kvbench::compare("OurDecode/real_time", "DjpegDecode/real_time")
    && kvbench::compare("OurEncode/real_time", "CjpegEncode/real_time");

} // namespace

KV_BENCHMARK_MAIN()

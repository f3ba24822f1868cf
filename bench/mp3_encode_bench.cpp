// Encoding 60 s of 44.1 kHz stereo sound at the export's high quality through
// our in-process driver, against the encoder's own command-line program on the
// same file (started with an argument list, waited for).
#include "capture/sound/wave.h"
#include "child_process.h"
#include "ratio_reporter.h"
#include "swf/sound/lame_driver.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder holding the source file for the whole run.
struct Source {
    fs::path folder;
    fs::path wav;

    Source()
    {
        std::string pattern = (fs::temp_directory_path() / "kvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        wav = folder / "speech.wav";
        constexpr int kRate = 44100, kSeconds = 60;
        std::vector<uint8_t> samples(size_t(kRate) * kSeconds * 4);
        uint32_t noise = 12345;
        for (size_t i = 0; i < size_t(kRate) * kSeconds; ++i) {
            double t = double(i) / kRate;
            noise = noise * 1103515245 + 12345;
            // Tones that change every half second with a little noise, so the
            // encoder has something like speech and music to work on.
            double f = 220.0 * (1 + int(t * 2) % 5);
            double l = 0.4 * std::sin(2 * M_PI * f * t) + 0.05 * (int(noise >> 16 & 0xFFFF) / 32768.0 - 1);
            double r = 0.4 * std::sin(2 * M_PI * f * 1.5 * t);
            auto put = [&](size_t at, double v) {
                int16_t s = int16_t(std::lround(v * 32767));
                samples[at] = uint8_t(s);
                samples[at + 1] = uint8_t(uint16_t(s) >> 8);
            };
            put(i * 4, l);
            put(i * 4 + 2, r);
        }
        kv::CWave wave;
        wave.SetPcmFormat(2, kRate, 16);
        wave.SetData(std::move(samples));
        if (!wave.SaveToFile(wav))
            std::abort();
    }
    ~Source() { fs::remove_all(folder); }
};

const Source& source()
{
    static Source s;
    return s;
}

void OurDriverHighQuality(benchmark::State& state)
{
    fs::path mp3 = source().folder / "ours.mp3";
    for (auto _ : state)
        kv::RunLame({ "lame", "-h", "--abr", "128", source().wav.string(), mp3.string() });
}

void LameProgramHighQuality(benchmark::State& state)
{
    fs::path mp3 = source().folder / "theirs.mp3";
    std::vector<std::string> args
        = { "lame", "--quiet", "-t", "-h", "--abr", "128", source().wav.string(), mp3.string() };
    for (auto _ : state)
        if (!kvbench::runToEnd(args)) {
            state.SkipWithError("the lame program did not run");
            break;
        }
}

BENCHMARK(OurDriverHighQuality)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(LameProgramHighQuality)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const bool registered = kvbench::compare(
    "OurDriverHighQuality/iterations:3/real_time", "LameProgramHighQuality/iterations:3/real_time");

} // namespace

KV_BENCHMARK_MAIN()

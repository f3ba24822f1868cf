// Cutting the MP3 of a 10-minute sound track (22050 Hz, 64 kbit/s) into the
// stream blocks of a 10 frame-per-second movie, file read included, against a
// plain read of the same file.
#include "platform/atomic_file.h"
#include "ratio_reporter.h"
#include "swf/hf/hf_sound_stream.h"
#include "swf/sound/mp3_frames.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Source {
    fs::path folder;
    fs::path mp3;

    Source()
    {
        std::string pattern = (fs::temp_directory_path() / "kvbench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        mp3 = folder / "track.mp3";
        // MPEG-2 Layer III, 64 kbit/s, 22050 Hz, mono: 576 samples in 208 or
        // 209 bytes. The frame bodies are not sound; the cutting reads only
        // the headers and copies the bytes.
        constexpr int kSeconds = 600;
        const int frames = kSeconds * 22050 / 576;
        std::vector<uint8_t> bytes;
        uint32_t noise = 12345;
        for (int i = 0; i < frames; ++i) {
            const bool padded = i % 3 == 0;
            const uint8_t header[4] = { 0xFF, 0xF3, uint8_t(padded ? 0x82 : 0x80), 0xC0 };
            bytes.insert(bytes.end(), header, header + 4);
            const size_t length = kv::ParseMp3FrameHeader(bytes, bytes.size() - 4)->length;
            for (size_t b = 4; b < length; ++b) {
                noise = noise * 1103515245 + 12345;
                bytes.push_back(uint8_t(noise >> 16));
            }
        }
        if (!kv::WriteFileAtomically(mp3, { bytes }))
            std::abort();
    }
    ~Source() { fs::remove_all(folder); }
};

const Source& source()
{
    static Source s;
    return s;
}

void ReadFile(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        if (!kv::ReadWholeFile(source().mp3, bytes))
            state.SkipWithError("no file");
        benchmark::DoNotOptimize(bytes.data());
    }
}

void ReadAndCutIntoBlocks(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        if (!kv::ReadWholeFile(source().mp3, bytes))
            state.SkipWithError("no file");
        kv::HFStreamSound sound(2, true, false, bytes);
        benchmark::DoNotOptimize(sound.Blocks().data());
    }
}

BENCHMARK(ReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadAndCutIntoBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool registered = kvbench::compare("ReadAndCutIntoBlocks/real_time", "ReadFile/real_time");

} // namespace

KV_BENCHMARK_MAIN()

// Saving and loading a 10-minute recording of a 1920×1080 screen (6000 frames
// at 10 per second, with the block sizes screen recordings show: mostly small
// changes, some window-sized ones, a few full-screen ones, and a pointer
// sample every 50 ms), against copying the same file with one read and one
// write (synced, as a save is) in the same run.
#include "core/document/glimpser.h"
#include "ratio_reporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 6000;
constexpr int kSamples = 12000;

// Block bytes as a packed screen change: 70 % small (1 to 8 KiB), 25 % a
// window (8 to 64 KiB), 5 % most of the screen (64 to 400 KiB).
size_t blockSize(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    const uint32_t pick = (seed >> 8) % 100;
    const uint32_t r = seed >> 12;
    if (pick < 70)
        return 1024 + r % (7 * 1024);
    if (pick < 95)
        return 8 * 1024 + r % (56 * 1024);
    return 64 * 1024 + r % (336 * 1024);
}

struct Recording {
    fs::path folder;
    std::unique_ptr<kv::glimpser> doc;
    fs::path file;
    uint64_t bytes = 0;

    Recording()
    {
        char pattern[] = "/tmp/kv_project_bench.XXXXXX";
        folder = ::mkdtemp(pattern);
        doc = std::make_unique<kv::glimpser>();
        doc->SetCaptureOutputPaths("recording", folder.string());
        doc->screen_rect = doc->capture_rect = doc->canvas_rect = kv::Rect { 0, 0, 1920, 1080 };
        doc->start_time = 100000;
        uint32_t seed = 12345;
        for (int i = 0; i < kFrames; ++i) {
            auto frame = std::make_unique<kv::rect_item>();
            frame->time = doc->start_time + 100 * uint32_t(i);
            frame->count = (seed >> 20) % 4 == 0 ? 2 : 1;
            for (int b = 0; b < frame->count; ++b) {
                frame->rects[size_t(b)] = kv::Rect { 100 * b, 100, 100 * b + 400, 400 };
                frame->data[size_t(b)].assign(blockSize(seed), uint8_t(seed));
            }
            doc->frames.push_back(std::move(frame));
        }
        for (int i = 0; i < kSamples; ++i) {
            kv::mouse_item s;
            s.time = doc->start_time + 50 * uint32_t(i);
            s.x = int16_t(i % 1920);
            s.y = int16_t(i % 1080);
            s.kind = i % 100 == 0 ? kv::SAMPLE_CLICK : kv::SAMPLE_MOVE;
            doc->track.samples.push_back(s);
        }
        doc->update_duration();
        if (!doc->save())
            std::abort();
        file = doc->file_path();
        bytes = fs::file_size(file);
    }
    ~Recording() { fs::remove_all(folder); }
};

Recording& recording()
{
    static Recording r;
    return r;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(recording().bytes));
}

void SaveProject(benchmark::State& state)
{
    Recording& r = recording();
    for (auto _ : state)
        if (!r.doc->save())
            state.SkipWithError("save failed");
    setBytes(state);
}

void LoadProject(benchmark::State& state)
{
    Recording& r = recording();
    for (auto _ : state) {
        kv::glimpser doc;
        if (!doc.load(r.file) || doc.frames.size() != size_t(kFrames))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.frames.data());
    }
    setBytes(state);
}

// The baseline: the file read with one read into a buffer and written to a
// new file with one write, synced and closed.
void CopyFileOneReadOneWrite(benchmark::State& state)
{
    Recording& r = recording();
    const fs::path copy = r.folder / "copy.kvr";
    std::vector<uint8_t> buffer(r.bytes, 1); // allocated and touched once, outside the timing
    for (auto _ : state) {
        const int in = ::open(r.file.c_str(), O_RDONLY);
        const bool read = in >= 0 && ::read(in, buffer.data(), buffer.size()) == ssize_t(buffer.size());
        ::close(in);
        const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool written = out >= 0 && ::write(out, buffer.data(), buffer.size()) == ssize_t(buffer.size())
            && ::fsync(out) == 0;
        ::close(out);
        if (!read || !written)
            state.SkipWithError("copy failed");
    }
    setBytes(state);
}

BENCHMARK(SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadProject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyFileOneReadOneWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kCompared = kvbench::compare("SaveProject/real_time", "CopyFileOneReadOneWrite/real_time")
    && kvbench::compare("LoadProject/real_time", "CopyFileOneReadOneWrite/real_time");

} // namespace

KV_BENCHMARK_MAIN()

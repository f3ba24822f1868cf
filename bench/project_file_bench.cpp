// Saving and loading a 10-minute recording of a 1920×1080 screen (6000 frames
// at 10 per second, with the block sizes screen recordings show: mostly small
// changes, some window-sized ones, a few full-screen ones, and a pointer
// sample every 50 ms), each against the least work that moves the same bytes,
// in the same run:
// - the save against writing the file's bytes with one write into a file in
//   the same folder, synced (as a save is) and closed;
// - the load against reading the file's bytes with one open, one read into a
//   buffer allocated and touched outside the timing, and a close.
// Each pair runs the same untimed warm-up and timed iteration counts, after
// the file was written once and read once, so both sides meet the same page
// cache.
#include "core/document/glimpser.h"
#include "platform/atomic_file.h"
#include "ratio_reporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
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
    std::vector<uint8_t> content; // the saved file's bytes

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
        // The read that warms the page cache for both loads.
        if (!kv::ReadWholeFile(file, content) || content.empty())
            std::abort();
    }
    ~Recording() { fs::remove_all(folder); }
};

Recording& recording()
{
    static Recording r;
    return r;
}

// Untimed warm-up and timed iterations, the same for a subject and its
// baseline.
struct Runs {
    int warmUps;
    int iterations;
};
constexpr Runs kSaveRuns { 1, 5 };
constexpr Runs kLoadRuns { 2, 10 };

// Runs step runs.warmUps times untimed, then once per timed iteration; a
// step that gives false ends the benchmark with an error.
template <class Step> void run(benchmark::State& state, Runs runs, Step step)
{
    for (int i = 0; i < runs.warmUps; ++i)
        if (!step()) {
            state.SkipWithError("warm-up failed");
            return;
        }
    for (auto _ : state)
        if (!step()) {
            state.SkipWithError("failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(recording().content.size()));
}

void SaveProject(benchmark::State& state)
{
    Recording& r = recording();
    run(state, kSaveRuns, [&] { return r.doc->save(); });
}

// The save's baseline: the same bytes with one write into a file of the same
// folder, synced and closed.
void WriteSameBytesSynced(benchmark::State& state)
{
    Recording& r = recording();
    const fs::path written = r.folder / "written.kvr";
    run(state, kSaveRuns, [&] {
        const int out = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = out >= 0;
        for (size_t done = 0; ok && done < r.content.size();) {
            const ssize_t n = ::write(out, r.content.data() + done, r.content.size() - done);
            ok = n > 0;
            done += ok ? size_t(n) : 0;
        }
        ok = ok && ::fsync(out) == 0;
        return ::close(out) == 0 && ok;
    });
}

void LoadProject(benchmark::State& state)
{
    Recording& r = recording();
    run(state, kLoadRuns, [&] {
        kv::glimpser doc;
        const bool ok = doc.load(r.file) && doc.frames.size() == size_t(kFrames);
        benchmark::DoNotOptimize(doc.frames.data());
        return ok;
    });
}

// The load's baseline: the same file's bytes with one open, one read into a
// buffer allocated and touched outside the timing, and a close.
void ReadSameBytes(benchmark::State& state)
{
    Recording& r = recording();
    std::vector<uint8_t> buffer(r.content.size(), 1);
    run(state, kLoadRuns, [&] {
        const int in = ::open(r.file.c_str(), O_RDONLY | O_CLOEXEC);
        bool ok = in >= 0;
        for (size_t done = 0; ok && done < buffer.size();) {
            const ssize_t n = ::read(in, buffer.data() + done, buffer.size() - done);
            ok = n > 0;
            done += ok ? size_t(n) : 0;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        return ::close(in) == 0 && ok;
    });
}

// Registers a subject and its baseline, the baseline running right after
// it, with the same runs, and their comparison.
void registerPair(const char* subject, void (*subjectRun)(benchmark::State&), const char* baseline,
    void (*baselineRun)(benchmark::State&), Runs runs)
{
    const std::string suffix = "/iterations:" + std::to_string(runs.iterations) + "/real_time";
    for (auto [name, fn] : { std::pair { subject, subjectRun }, std::pair { baseline, baselineRun } })
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(runs.iterations)
            ->UseRealTime();
    kvbench::compare(subject + suffix, baseline + suffix);
}

const bool kRegistered = [] {
    registerPair("SaveProject", SaveProject, "WriteSameBytesSynced", WriteSameBytesSynced, kSaveRuns);
    registerPair("LoadProject", LoadProject, "ReadSameBytes", ReadSameBytes, kLoadRuns);
    return true;
}();

} // namespace

KV_BENCHMARK_MAIN()

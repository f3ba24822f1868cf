// Seeking in a long recording: a synthetic hour of a 1920 × 1080 screen at
// 10 frames per second (36,000 frames; mostly small blocks as typing and
// pointer moves make, some window-sized ones and a full first frame), saved
// and loaded again as a project file, so that every block has its own
// storage as in a recording the user opens. The blocks are cut from a
// desktop with a document window of anti-aliased text (text_desktop.h) and
// packed as the recorder packs them, so they decode at the cost recorded
// screens do. The editing view's seek (frame index entry drawn into the
// screen image) and the index build are measured against the old way in the
// same run: a picture made by decoding every block from the start
// (compose_key_frame) at 1 % and 25 % of the hour. The notes give the
// slowest seek of a sweep over the whole hour. The index's memory is
// compared with a full list of visible frames per frame. The median seek is
// measured once more with packing ahead running beside the view.
#include "capture/compression_thread.h"
#include "export/block_packer.h"
#include "export/export_images.h"
#include "ratio_reporter.h"
#include "text_desktop.h"
#include "views/view_core.h"

#include "core/imaging/packed_image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 36000;
constexpr kv::Rect kScreen { 0, 0, 1920, 1080 };

// The hour's desktop pictures the blocks are cut from.
constexpr int kDesktopFrames = 8;

struct Hour {
    std::unique_ptr<kv::glimpser> doc = std::make_unique<kv::glimpser>();
    uint64_t fileBytes = 0;

    Hour()
    {
        std::vector<kvtest::ScreenCanvas> desktops;
        for (int n = 0; n < kDesktopFrames; ++n) {
            desktops.emplace_back(kScreen.width(), kScreen.height());
            kvbench::desktopTextFrame(desktops.back(), n * 13);
        }
        std::mt19937 rng(7);
        auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        struct Block {
            int w, h;
            kv::PackedImage data;
        };
        // A block of the size cut from a random place of one of the pictures.
        auto cut = [&](int w, int h) {
            const auto& desktop = desktops[size_t(uniform(0, kDesktopFrames - 1))];
            const int x = uniform(0, kScreen.width() - w), y = uniform(0, kScreen.height() - h);
            return Block { w, h,
                kv::lossless_encode(*kvtest::pictureOf(desktop, x, y, w, h), kv::kCapturePackMethod) };
        };
        std::vector<Block> small, medium, large;
        for (int i = 0; i < 32; ++i)
            small.push_back(cut(uniform(16, 120), uniform(16, 60)));
        for (int i = 0; i < 12; ++i)
            medium.push_back(cut(uniform(200, 600), uniform(100, 400)));
        for (int i = 0; i < 4; ++i)
            large.push_back(cut(uniform(800, 1920), uniform(600, 1080)));

        kv::glimpser made;
        made.screen_rect = made.capture_rect = made.canvas_rect = kScreen;
        made.start_time = 100000;
        for (int i = 0; i < kFrames; ++i) {
            auto frame = std::make_unique<kv::rect_item>();
            frame->time = made.start_time + uint32_t(i) * 100;
            if (i == 0) {
                frame->count = 1;
                frame->kinds[0] = kv::BLOCK_PACKED;
                frame->rects[0] = kScreen;
                frame->data[0] = kv::lossless_encode(*kvtest::pictureOf(desktops[0]), kv::kCapturePackMethod);
            } else {
                frame->count = uint8_t(uniform(1, 3));
                for (int b = 0; b < frame->count; ++b) {
                    const int roll = uniform(0, 99);
                    const auto& pool = roll < 85 ? small : roll < 98 ? medium : large;
                    const Block& block = pool[size_t(uniform(0, int(pool.size()) - 1))];
                    const int x = uniform(0, 1920 - block.w), y = uniform(0, 1080 - block.h);
                    frame->kinds[size_t(b)] = kv::BLOCK_PACKED;
                    frame->rects[size_t(b)] = kv::Rect::fromSize(x, y, block.w, block.h);
                    frame->data[size_t(b)] = block.data;
                }
            }
            made.frames.push_back(std::move(frame));
        }
        made.end_time = made.start_time + kFrames * 100;

        // Saved and loaded again.
        char pattern[] = "/tmp/kv_view_seek_bench.XXXXXX";
        const fs::path folder = ::mkdtemp(pattern);
        made.SetCaptureOutputPaths("hour", folder.string());
        if (!made.save())
            std::abort();
        fileBytes = fs::file_size(made.file_path());
        if (!doc->load(made.file_path()) || doc->frames.size() != size_t(kFrames))
            std::abort();
        fs::remove_all(folder);
    }
};

Hour& hour()
{
    static Hour h;
    return h;
}

kv::ViewCore& attachedCore()
{
    static kv::ViewCore core;
    static bool attached = [] {
        kv::glimpser* doc = hour().doc.get();
        const auto begin = std::chrono::steady_clock::now();
        const bool ok = core.Attach(doc);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        kvbench::addNote("attach of the hour (screen image, palette, index, first frame): %.3f s; project "
                         "file %.0f MB",
            s, double(hour().fileBytes) / 1e6);
        return ok;
    }();
    (void)attached;
    return core;
}

void BM_ViewSeekRandom(benchmark::State& state)
{
    kv::ViewCore& core = attachedCore();
    std::mt19937 rng(11);
    size_t entries = 0, seeks = 0;
    double pixels = 0;
    for (auto _ : state) {
        const uint32_t t = std::uniform_int_distribution<uint32_t>(0, kFrames * 100 - 1)(rng);
        core.ForgetShownEntry();
        core.Seek(t);
        entries += core.index().Entry(core.currentFrame()).size();
        pixels += double(core.index().entryArea(core.currentFrame()));
        ++seeks;
    }
    state.counters["frames_per_entry"] = double(entries) / double(std::max<size_t>(seeks, 1));
    state.counters["Mpx_per_entry"] = pixels / 1e6 / double(std::max<size_t>(seeks, 1));
}
BENCHMARK(BM_ViewSeekRandom)->Unit(benchmark::kMillisecond)->Iterations(60);

// The times of seeks every 10 seconds of the hour, each from a picture that
// does not help it, in milliseconds, shortest first.
std::vector<double> SweepMs(kv::ViewCore& core)
{
    constexpr uint32_t kStep = 10000;
    std::vector<double> ms;
    for (uint32_t t = kStep / 2; t < kFrames * 100; t += kStep) {
        core.ForgetShownEntry();
        const auto begin = Clock::now();
        core.Seek(t);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

// The sweep's seeks with the slowest among them: every seek counts for the
// user.
void BM_ViewSeekSweep(benchmark::State& state)
{
    kv::ViewCore& core = attachedCore();
    std::vector<double> ms;
    for (auto _ : state)
        ms = SweepMs(core);
    const double slowest = ms.back();
    kvbench::addNote(
        "seeks every 10 s of the hour (%zu): median %.1f ms, 90th percentile %.1f ms, slowest %.1f ms; "
        "aim of every seek under 150 ms: %s",
        ms.size(), ms[ms.size() / 2], ms[ms.size() * 9 / 10], slowest, slowest < 150 ? "met" : "NOT met");
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_ViewSeekSweep)->Unit(benchmark::kMillisecond)->Iterations(1);

// The median seek of a sweep as above (the iteration's time), on an idle
// machine and with packing ahead running beside it: a packer at idle
// priority packing the hour's blocks into a cache folder of its own, over
// and over. Aim: the median beside packing within 10 % of the idle one's.
void BM_ViewSeekMedian(benchmark::State& state)
{
    const bool besidePacking = state.range(0) != 0;
    kv::ViewCore& core = attachedCore();
    std::atomic<size_t> packed = 0;
    std::jthread packing;
    if (besidePacking) {
        const auto blocks = kv::BlockPacker::BlocksToPack(*hour().doc, kv::EXPORT_QUALITY_HIGH);
        packing = std::jthread([&packed, blocks](std::stop_token stop) {
            char pattern[] = "/tmp/kv_view_seek_pack.XXXXXX";
            const fs::path folder = ::mkdtemp(pattern);
            for (int round = 0; !stop.stop_requested(); ++round) {
                kv::BlockPacker packer(blocks, kv::EXPORT_QUALITY_HIGH, kv::builtin_palette_windows(),
                    folder / std::to_string(round));
                while (!stop.stop_requested() && !packer.WaitFinished(std::chrono::milliseconds(20))) { }
                packed += packer.Done();
            }
            fs::remove_all(folder);
        });
        // The packer under way before the first seek.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::vector<double> ms;
    for (auto _ : state) {
        ms = SweepMs(core);
        state.SetIterationTime(ms[ms.size() / 2] / 1000);
    }
    if (packing.joinable()) {
        packing.request_stop();
        packing.join();
    }
    state.counters["median_ms"] = ms[ms.size() / 2];
    kvbench::addNote("seeks every 10 s of the hour %s: median %.1f ms, 90th percentile %.1f ms%s",
        besidePacking ? "beside packing ahead" : "without packing ahead", ms[ms.size() / 2],
        ms[ms.size() * 9 / 10],
        besidePacking ? (", " + std::to_string(packed.load()) + " blocks packed meanwhile").c_str() : "");
}
BENCHMARK(BM_ViewSeekMedian)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ViewIndexBuild(benchmark::State& state)
{
    const kv::glimpser& doc = *hour().doc;
    size_t bytes = 0;
    for (auto _ : state) {
        kv::FrameIndex index;
        index.Build(doc);
        bytes = index.memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["index_MB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_ViewIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The old way: every block from the start decoded into one picture.
void BM_OldWayKeyFrame(benchmark::State& state)
{
    const kv::glimpser& doc = *hour().doc;
    const uint32_t t = doc.start_time + uint32_t(kFrames * 100 * state.range(0) / 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.compose_key_frame(t));
}
BENCHMARK(BM_OldWayKeyFrame)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(3);

// The index's memory against a full list of the visible frames per frame.
void BM_ViewIndexMemory(benchmark::State& state)
{
    const kv::FrameIndex& index = attachedCore().index();
    for (auto _ : state) {
        size_t full = 0;
        for (int i = 0; i < index.count(); ++i)
            full += index.Entry(i).size() * sizeof(void*) + sizeof(int) + sizeof(void*);
        benchmark::DoNotOptimize(full);
        state.counters["index_MB"] = double(index.memoryBytes()) / (1 << 20);
        state.counters["full_list_MB"] = double(full) / (1 << 20);
        kvbench::addNote("index memory %.1f MB against %.1f MB for a full list per frame: ratio %.3f",
            double(index.memoryBytes()) / (1 << 20), double(full) / (1 << 20),
            double(index.memoryBytes()) / double(full));
    }
}
BENCHMARK(BM_ViewIndexMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

const bool kRatios = kvbench::compare("BM_ViewSeekRandom/iterations:60", "BM_OldWayKeyFrame/1/iterations:3")
    && kvbench::compare("BM_ViewSeekRandom/iterations:60", "BM_OldWayKeyFrame/25/iterations:3")
    && kvbench::compare("BM_ViewIndexBuild/iterations:3", "BM_OldWayKeyFrame/1/iterations:3")
    && kvbench::compare(
        "BM_ViewSeekMedian/1/iterations:1/manual_time", "BM_ViewSeekMedian/0/iterations:1/manual_time");

} // namespace

KV_BENCHMARK_MAIN()

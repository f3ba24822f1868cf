// Resizing and recompressing a long 1920 × 1080 recording, each against the
// plain work under it measured in the same run: every block of the movie
// unpacked and packed again with zlib at level 9 by the image library's own
// calls, spread over every core. The ratio shows what composing in order,
// scaling and re-blocking add on top of the packing.
//
// Options: --minutes N (default 1; 10 for the ten-minute movie) of frames at
// 10 per second.
#include "bench_options.h"
#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface_ops.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

int g_minutes = 1;

// Desktop-like content: a wallpaper gradient, a window of text lines, and
// some noise where a video plays.
void paintDesktop(kv::Surface& s)
{
    std::mt19937 rng(1);
    for (int y = 0; y < s.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.row(y));
        for (int x = 0; x < s.width(); ++x) {
            uint32_t v = uint32_t(y * 255 / 1080) << 8 | uint32_t(x * 255 / 1920);
            if (x > 100 && x < 1100 && y > 80 && y < 900)
                v = y < 110 ? 0x2050C0 : ((x / 6 + y / 14) % 9 == 0 && y % 14 < 10) ? 0x202020 : 0xF4F4F4;
            if (x > 1200 && x < 1840 && y > 300 && y < 660)
                v = (rng() & 0x3F3F3F) + 0x404040;
            row[x] = v;
        }
    }
}

void addBlock(kv::rect_item& frame, const kv::Surface& screen, const kv::Rect& r)
{
    kv::SurfacePtr part = kv::surface_alloc(r.width(), r.height(), 32, 0xFF0000, 0xFF00, 0xFF);
    kv::surface_blit(*part, 0, 0, screen, r.left, r.top, r.width(), r.height());
    const size_t i = frame.count++;
    frame.kinds[i] = kv::BLOCK_PACKED;
    frame.rects[i] = r;
    frame.data[i] = kv::lossless_encode(*part, kv::PACK_LZO);
}

// A recording: text typed into the window (a small block most frames), a
// video playing (a large block every other frame) and now and then a menu.
const kv::glimpser& movie()
{
    static std::unique_ptr<kv::glimpser> doc = [] {
        auto d = std::make_unique<kv::glimpser>();
        d->capture_rect = d->canvas_rect = d->screen_rect = { 0, 0, 1920, 1080 };
        kv::SurfacePtr screen = kv::surface_alloc(1920, 1080, 32, 0xFF0000, 0xFF00, 0xFF);
        paintDesktop(*screen);
        std::mt19937 rng(2);
        const int frames = g_minutes * 600;
        for (int k = 0; k < frames; ++k) {
            auto frame = std::make_unique<kv::rect_item>();
            frame->time = uint32_t(100 * k);
            if (k == 0) {
                addBlock(*frame, *screen, d->capture_rect);
            } else {
                const int line = (k / 80) % 50, column = k % 80;
                const kv::Rect glyph { 120 + 12 * column, 120 + 14 * line, 132 + 12 * column,
                    134 + 14 * line };
                kv::surface_fill_rect(*screen, glyph.left + 2, glyph.top + 2, 6, 9, 0x101010);
                addBlock(*frame, *screen, glyph);
                if (k % 2 == 0) {
                    for (int y = 300; y < 660; y += 4)
                        kv::surface_fill_rect(*screen, 1200, y, 640, 2, (rng() & 0x3F3F3F) + 0x404040);
                    addBlock(*frame, *screen, { 1200, 300, 1840, 660 });
                }
            }
            d->frames.push_back(std::move(frame));
        }
        d->end_time = uint32_t(100 * frames);
        return d;
    }();
    return *doc;
}

// Every block unpacked and packed again at zlib level 9, frames spread over
// every core.
void repackEveryBlock(const kv::glimpser& doc)
{
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back([&] {
            for (size_t k = next++; k < doc.frames.size(); k = next++) {
                const kv::rect_item& frame = *doc.frames[k];
                for (int i = 0; i < frame.count; ++i) {
                    kv::SurfacePtr s = kv::lossless_decode(frame.data[size_t(i)]);
                    benchmark::DoNotOptimize(kv::lossless_encode(*s, kv::PACK_ZLIB));
                }
            }
        });
    for (auto& t : threads)
        t.join();
}

template <typename Operation> void runOnCopies(benchmark::State& state, Operation operation)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<kv::glimpser> copy = movie().clone();
        state.ResumeTiming();
        if (!operation(*copy))
            state.SkipWithError("the operation failed");
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = double(movie().frames.size());
}

void BM_RepackEveryBlock(benchmark::State& state)
{
    for (auto _ : state)
        repackEveryBlock(movie());
    state.counters["frames"] = double(movie().frames.size());
}
BENCHMARK(BM_RepackEveryBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ResizeSmooth(benchmark::State& state)
{
    runOnCopies(state, [](kv::glimpser& doc) { return doc.resize(1280, 720, true, nullptr); });
}
BENCHMARK(BM_ResizeSmooth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Recompress(benchmark::State& state)
{
    runOnCopies(state, [](kv::glimpser& doc) { return doc.recompress_frames(nullptr); });
}
BENCHMARK(BM_Recompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

const bool registered
    = kvbench::compare("BM_ResizeSmooth/iterations:1/real_time", "BM_RepackEveryBlock/iterations:1/real_time")
    && kvbench::compare("BM_Recompress/iterations:1/real_time", "BM_RepackEveryBlock/iterations:1/real_time");

} // namespace

int main(int argc, char** argv)
{
    kvbench::BenchOptions options(argc, argv);
    g_minutes = options.number("--minutes", 1, 1, 60);
    return kvbench::runBenchmarks(argc, argv);
}

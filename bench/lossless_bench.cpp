// Packing a 1920 × 1080 32-bit screen picture with each method, against the
// compressors called directly on the same bytes in the same run (the ratio
// shows the record wrapper's overhead), and area-average scaling to half size
// against Qt's smooth scaling of the same picture.
#include "core/imaging/packed_image.h"
#include "core/imaging/surface_resize.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// Desktop-like content: a wallpaper gradient, windows with title bars, text
// lines, and one window playing a noisy video.
const kv::Surface& screen()
{
    // Built on the first call and kept for the rest of the run, so all the benchmarks work on the
    // same pixels. Each benchmark calls screen() before its loop, which keeps the painting out of
    // the measured times.
    static kv::SurfacePtr s = [] {
        kv::SurfacePtr p = kv::surface_alloc(1920, 1080, 32, 0xFF0000, 0xFF00, 0xFF);
        // The fixed seed gives the same noise in every run, so packed sizes can be compared
        // between runs.
        std::mt19937 rng(1);
        for (int y = 0; y < 1080; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(p->row(y));
            for (int x = 0; x < 1920; ++x) {
                uint32_t v = 0xFF000000 | uint32_t(y * 255 / 1080) << 8 | uint32_t(x * 255 / 1920);
                // Text is laid out in cells of 6 × 14 pixels, whose last 4 rows stay blank as line
                // spacing. At x = 114, y = 112 the cell sum is 19 + 8 = 27, a multiple of 9, so
                // the pixel is dark.
                if (x > 100 && x < 1100 && y > 80 && y < 900)
                    v = y < 110                                      ? 0xFF2050C0
                        : ((x / 6 + y / 14) % 9 == 0 && y % 14 < 10) ? 0xFF202020
                                                                     : 0xFFF4F4F4;
                // Each channel gets 0 to 0x3F plus 0x40, at most 0x7F, so no carry spills into the
                // next channel.
                if (x > 1200 && x < 1840 && y > 300 && y < 660)
                    v = 0xFF000000 | ((rng() & 0x3F3F3F) + 0x404040);
                row[x] = v;
            }
        }
        return p;
    }();
    return *s;
}

void report(benchmark::State& state, double ours, double direct)
{
    // Both arguments are sums in seconds over all iterations: 2 s over 100 iterations is reported
    // as 20 ms. The ratio needs no such division, as both sums cover the same iterations.
    state.counters["direct_ms"] = direct * 1e3 / double(state.iterations());
    state.counters["ratio_to_direct"] = ours / direct;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(screen().unpacked_size()));
}

// Times ours() and direct() alternately on every iteration; the benchmark's
// time is ours().
template <typename Ours, typename Direct> void compare(benchmark::State& state, Ours ours, Direct direct)
{
    double oursSeconds = 0, directSeconds = 0;
    for (auto _ : state) {
        // Taking turns within one iteration spreads slow changes in machine load over both sides.
        // t1 both ends the first span and starts the second.
        auto t0 = Clock::now();
        ours();
        auto t1 = Clock::now();
        direct();
        auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        directSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the first span is handed over, so a benchmark using this must be registered with
        // UseManualTime().
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    report(state, oursSeconds, directSeconds);
}

void BM_PackLzo(benchmark::State& state)
{
    const kv::Surface& s = screen();
    lzo_init();
    // Data that cannot be packed grows a little, and lzo1x_1_compress is given no output limit, so
    // the buffer must hold the worst case.
    std::vector<uint8_t> out(s.unpacked_size() + s.unpacked_size() / 16 + 67);
    std::unique_ptr<uint8_t[]> wrk(new uint8_t[LZO1X_1_MEM_COMPRESS]);
    size_t packed = 0;
    compare(
        state, [&] { packed = kv::lossless_encode(s, kv::PACK_LZO).size(); },
        [&] {
            lzo_uint n = out.size();
            lzo1x_1_compress(s.data().data(), s.data().size(), out.data(), &n, wrk.get());
        });
    state.counters["packed_bytes"] = double(packed);
}
BENCHMARK(BM_PackLzo)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PackZlib(benchmark::State& state)
{
    const kv::Surface& s = screen();
    std::vector<uint8_t> out(compressBound(uLong(s.unpacked_size())));
    size_t packed = 0;
    compare(
        state, [&] { packed = kv::lossless_encode(s, kv::PACK_ZLIB).size(); },
        [&] {
            // compress2 reads n as the room available and overwrites it with the packed length, so
            // it is set afresh for each run.
            uLongf n = out.size();
            compress2(out.data(), &n, s.data().data(), uLong(s.data().size()), 9);
        });
    state.counters["packed_bytes"] = double(packed);
}
BENCHMARK(BM_PackZlib)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UnpackLzo(benchmark::State& state)
{
    const kv::Surface& s = screen();
    const kv::PackedImage r = kv::lossless_encode(s, kv::PACK_LZO);
    std::vector<uint8_t> out(s.unpacked_size());
    compare(
        state, [&] { benchmark::DoNotOptimize(kv::lossless_decode(r)); },
        [&] {
            lzo_uint n = out.size();
            // Passes only the bytes between the record's first 28 and last 4: for a 1000-byte
            // record, 968 bytes. These offsets must follow the layout lossless_encode writes.
            lzo1x_decompress_safe(r.data() + 28, r.size() - 32, out.data(), &n, nullptr);
        });
}
BENCHMARK(BM_UnpackLzo)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ResizeSmoothHalf(benchmark::State& state)
{
    const kv::Surface& s = screen();
    // QImage wraps the surface's pixels without copying them, so the surface must outlive it; the
    // static picture does.
    const QImage image(s.pixels(), s.width(), s.height(), s.stride(), QImage::Format_RGB32);
    double ours = 0, qt = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        kv::SurfacePtr half = kv::surface_resize_smooth(s, 960, 540);
        auto t1 = Clock::now();
        QImage scaled = image.scaled(960, 540, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        auto t2 = Clock::now();
        // constBits() avoids the deep copy that bits() could trigger.
        benchmark::DoNotOptimize(scaled.constBits());
        ours += std::chrono::duration<double>(t1 - t0).count();
        qt += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["qt_smooth_ms"] = qt * 1e3 / double(state.iterations());
    state.counters["ratio_to_qt"] = ours / qt;
}
BENCHMARK(BM_ResizeSmoothHalf)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

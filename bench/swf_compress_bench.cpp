// Compressing a 50 MB movie into the compressed SWF form, against zlib's own
// one-shot compress2 at the same level on the same bytes in the same run.
// ratio = our time / zlib's time (1.0 means no overhead over zlib).
#include "export/swf_compress.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

// An uncompressed movie of about the given size whose body looks like recorded
// screen blocks: long runs of flat colour, gradients and some noisy detail.
const std::vector<uint8_t>& movie()
{
    static const std::vector<uint8_t> bytes = [] {
        constexpr size_t size = 50u << 20;
        std::vector<uint8_t> b = { 'F', 'W', 'S', 7, 0, 0, 0, 0 };
        b.reserve(size);
        std::mt19937 rng(1);
        while (b.size() < size) {
            size_t n = std::min<size_t>(size - b.size(), 64 + rng() % 4096);
            switch (rng() % 4) {
            case 0: // flat
                b.insert(b.end(), n, uint8_t(rng()));
                break;
            case 1: { // gradient
                uint8_t v = uint8_t(rng());
                for (size_t i = 0; i < n; ++i)
                    b.push_back(uint8_t(v + i / 8));
                break;
            }
            case 2: // noise
                for (size_t i = 0; i < n; ++i)
                    b.push_back(uint8_t(rng()));
                break;
            default: // a repeated earlier piece, like a window drawn again
                if (b.size() > n + 8) {
                    size_t from = 8 + rng() % (b.size() - n - 8);
                    for (size_t i = 0; i < n; ++i)
                        b.push_back(b[from + i]);
                }
                break;
            }
        }
        uint32_t length = uint32_t(b.size());
        for (int i = 0; i < 4; ++i)
            b[size_t(4 + i)] = uint8_t(length >> (8 * i));
        return b;
    }();
    return bytes;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_CompressSwf(benchmark::State& state)
{
    const std::vector<uint8_t>& fws = movie();
    std::vector<uint8_t> cws;
    std::vector<uint8_t> direct(compressBound(uLong(fws.size())));
    double ours = 0, zlib = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        kv::FileResult r = kv::CompressSwfBytes(fws, cws);
        auto t1 = std::chrono::steady_clock::now();
        uLongf n = uLongf(direct.size());
        int rc = compress2(direct.data(), &n, fws.data() + 8, uLong(fws.size() - 8), 9);
        auto t2 = std::chrono::steady_clock::now();
        if (!r || rc != Z_OK) {
            state.SkipWithError("compression failed");
            return;
        }
        ours += seconds(t1 - t0);
        zlib += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.counters["MB"] = double(fws.size()) / (1 << 20);
    state.counters["packed_%"] = 100.0 * double(cws.size()) / double(fws.size());
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["zlib_s"] = zlib / double(state.iterations());
    state.counters["ratio"] = ours / zlib;
}
BENCHMARK(BM_CompressSwf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

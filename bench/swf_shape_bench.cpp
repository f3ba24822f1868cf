// The hot paths of bitmap blocks and shapes: packing a full-HD 32-bit screen
// picture into a DefineBitsLossless tag and writing it, and writing the shape
// records of a large outline. The baseline is zlib compress2 at level 9 on the
// same pixels, measured in the same run: the lossless tag should cost little
// more than the compression itself (ratio near 1), and a 100000-edge outline
// should cost a small fraction of it.
#include "ratio_reporter.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_bitmap_tags.h"
#include "swf/swf_stream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;

// Desktop-like ARGB rows: a gradient wallpaper, a window with text lines and
// a noisy video area.
const std::vector<uint8_t>& screen()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kW) * kH * 4);
        std::mt19937 rng(1);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* q = &p[(size_t(y) * kW + x) * 4];
                uint8_t r = uint8_t(x * 255 / kW), g = uint8_t(y * 255 / kH), b = 0x80;
                if (x > 100 && x < 1100 && y > 80 && y < 900) {
                    const bool ink = (x / 6 + y / 14) % 9 == 0 && y % 14 < 10;
                    r = g = b = y < 110 ? 0x50 : ink ? 0x20 : 0xF4;
                }
                if (x > 1200 && x < 1840 && y > 300 && y < 660) {
                    const uint32_t n = rng();
                    r = uint8_t(0x40 + (n & 0x3F));
                    g = uint8_t(0x40 + ((n >> 8) & 0x3F));
                    b = uint8_t(0x40 + ((n >> 16) & 0x3F));
                }
                q[0] = 0;
                q[1] = r;
                q[2] = g;
                q[3] = b;
            }
        return p;
    }();
    return pixels;
}

void BM_Compress2Baseline(benchmark::State& state)
{
    const auto& pixels = screen();
    std::vector<uint8_t> out(compressBound(uLong(pixels.size())));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, pixels.data(), uLong(pixels.size()), 9);
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_Compress2Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LosslessTag(benchmark::State& state)
{
    const auto& pixels = screen();
    for (auto _ : state) {
        kv::ResetCharacterIds();
        kv::FDTDefineBitsLossless tag(5, kW, kH, 0, {}, pixels);
        kv::SWFStream out;
        tag.Write(out);
        benchmark::DoNotOptimize(out.Size());
    }
}
BENCHMARK(BM_LosslessTag)->Unit(benchmark::kMillisecond)->UseRealTime();

// A zigzag outline of 100000 edges of mixed forms and widths.
void BM_ShapeRecords(benchmark::State& state)
{
    kv::HFPolygon outline(0, 0);
    for (int i = 0; i < 100000; ++i) {
        switch (i % 4) {
        case 0:
            outline.LineTo(1 + i % 900, 0);
            break;
        case 1:
            outline.LineTo(0, 3 + i % 40);
            break;
        case 2:
            outline.LineTo(-(1 + i % 900), 7);
            break;
        default:
            outline.CurveTo(5, -(3 + i % 40), -5, -7);
            break;
        }
    }
    outline.lineWidth = 0;
    for (auto _ : state) {
        kv::ResetCharacterIds();
        kv::HFStage stage;
        kv::HFStageFrame& frame = stage.GetFrame(0);
        outline.defined = false;
        frame.AddObject(outline);
        kv::SWFStream out;
        for (const auto& tag : frame.Tags())
            tag->Write(out);
        benchmark::DoNotOptimize(out.Size());
    }
}
BENCHMARK(BM_ShapeRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kPairs = kvbench::compare("BM_LosslessTag/real_time", "BM_Compress2Baseline/real_time")
    && kvbench::compare("BM_ShapeRecords/real_time", "BM_Compress2Baseline/real_time");

} // namespace

KV_BENCHMARK_MAIN()

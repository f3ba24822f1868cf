// Drawing a picture object into the view's back buffer, the work of every
// repaint during playback: a 640 × 480 picture with per-pixel alpha blended
// onto a 1920 × 1080 buffer, at its own size and stretched to 800 × 600,
// against QPainter drawing the same premultiplied picture onto a QImage of
// the same size in the same run.
#include "platform/canvas.h"
#include "platform/dib.h"
#include "ratio_reporter.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

struct Pictures {
    std::unique_ptr<kv::Dib> source = kv::Dib::create(640, 480, 32);
    std::unique_ptr<kv::Dib> target = kv::Dib::create(1920, 1080, 24);
    QImage qtSource { 640, 480, QImage::Format_ARGB32_Premultiplied };
    QImage qtTarget { 1920, 1080, QImage::Format_RGB32 };

    Pictures()
    {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t a = uint32_t((x + y) % 256);
                const uint32_t argb
                    = a << 24 | (uint32_t(x) * a / 640) << 16 | (uint32_t(y) * a / 480) << 8 | a / 2;
                source->setPixel(x, y, argb);
                qtSource.setPixel(x, y, argb);
            }
        qtTarget.fill(Qt::darkGray);
    }
};

Pictures& pictures()
{
    static Pictures p;
    return p;
}

void BM_CanvasAlphaBlend(benchmark::State& state)
{
    Pictures& p = pictures();
    kv::Canvas canvas(*p.target);
    const int w = int(state.range(0)), h = int(state.range(1));
    for (auto _ : state)
        canvas.AlphaBlend(kv::Rect::fromSize(100, 100, w, h), *p.source, { 0, 0, 640, 480 });
}
BENCHMARK(BM_CanvasAlphaBlend)->Args({ 640, 480 })->Args({ 800, 600 })->Unit(benchmark::kMicrosecond);

void BM_QPainterDrawImage(benchmark::State& state)
{
    Pictures& p = pictures();
    const int w = int(state.range(0)), h = int(state.range(1));
    for (auto _ : state) {
        QPainter painter(&p.qtTarget);
        painter.drawImage(QRect(100, 100, w, h), p.qtSource);
    }
}
BENCHMARK(BM_QPainterDrawImage)->Args({ 640, 480 })->Args({ 800, 600 })->Unit(benchmark::kMicrosecond);

const bool registered = kvbench::compare("BM_CanvasAlphaBlend/640/480", "BM_QPainterDrawImage/640/480")
    && kvbench::compare("BM_CanvasAlphaBlend/800/600", "BM_QPainterDrawImage/800/600");

} // namespace

KV_BENCHMARK_MAIN();

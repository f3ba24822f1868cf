// A full composition of the editing view over a 1920 × 1080 client area (work
// area, shadow, control bar, screen image, pointer) at 100 %, 200 % and 400 %,
// against a plain QPainter drawImage of the same frame onto a buffer of the
// same size and format in the same run.
#include "ratio_reporter.h"
#include "views/view_composer.h"
#include "views/view_core.h"
#include "views/view_test_recording.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

struct Scene {
    std::unique_ptr<kv::glimpser> doc;
    kv::ViewCore core;

    Scene()
    {
        kvtest::SyntheticOptions o;
        o.capture = { 0, 0, 1920, 1080 };
        o.frames = 40;
        o.maxSide = 400;
        doc = kvtest::syntheticRecording(o);
        doc->control_bar_style = 2;
        core.Attach(doc.get());
        core.Seek(3000);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_ViewCompose(benchmark::State& state)
{
    Scene& s = scene();
    s.core.SetZoom(int(state.range(0)));
    kv::ViewComposer composer;
    composer.Resize({ 1920, 1080 });
    const kv::Point scroll { 0, 0 };
    for (auto _ : state) {
        composer.Compose(s.core, scroll, kv::Rect::fromSize(0, 0, 1920, 1080), kv::COMPOSE_ALL);
        composer.DrawCursorAtSample(s.core, scroll);
        benchmark::DoNotOptimize(composer.back().constBits());
    }
}
BENCHMARK(BM_ViewCompose)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawFrame(benchmark::State& state)
{
    Scene& s = scene();
    QImage target(1920 + 24, 1080 + 24, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(QPoint(16, 16), s.core.screen().image());
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_QPainterDrawFrame)->Unit(benchmark::kMillisecond);

const bool kRatios = kvbench::compare("BM_ViewCompose/100", "BM_QPainterDrawFrame")
    && kvbench::compare("BM_ViewCompose/200", "BM_QPainterDrawFrame")
    && kvbench::compare("BM_ViewCompose/400", "BM_QPainterDrawFrame");

} // namespace

KV_BENCHMARK_MAIN()

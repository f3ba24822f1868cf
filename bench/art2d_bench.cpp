// The anti-aliased renderer filling 1000 ellipses and 1000 dashed strokes
// into a 1920×1080 picture, against cairo drawing the same scene into a
// picture of the same size in the same run. The counter "ratio" is our time
// over cairo's: below 1 we are faster.
#include "core/render/art2d.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

// Times two renderers on one fixed random scene. Each iteration hands the same scene to drawOurs
// and drawCairo, which draw into separate pictures, and clears both pictures outside the timed
// spans. Only our time is reported as the iteration's time; cairo's is summed beside it and
// appears in the counters. Both drawing functions must describe the same shapes, widths, dashes
// and colours, or the ratio compares different work.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kShapes = 1000;
// Share of a radius used as the length of a Bézier handle, so that four cubic curves approximate
// an ellipse: a radius of 100 gives 55 after the cut to int.
constexpr double kEllipseHandle = 0.5566502463054187;

struct Ellipse {
    int cx, cy, rx, ry;
    uint32_t colour;
};

struct Stroke {
    std::vector<kv::Point> points;
    double width;
    uint32_t colour;
};

struct Scene {
    std::vector<Ellipse> ellipses;
    std::vector<Stroke> strokes;
};

Scene makeScene()
{
    // The fixed seed gives the same scene on each run with the same standard library, so results
    // can be compared.
    std::mt19937 rng(1234);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Scene scene;
    for (int i = 0; i < kShapes; ++i) {
        // Braces evaluate their items left to right, which keeps the random draws in a fixed
        // order. Shapes may reach past the picture's edge. Alpha 0xB0 is 176 / 255, about 0.69, so
        // ellipses blend and their drawing order counts.
        scene.ellipses.push_back({ uniform(0, kWidth), uniform(0, kHeight), uniform(5, 120), uniform(5, 120),
            uint32_t(uniform(0, 0xFFFFFF)) << 8 | 0xB0 });
        Stroke s;
        s.points = { { uniform(0, kWidth), uniform(0, kHeight) } };
        for (int k = 0; k < 3; ++k)
            s.points.push_back(
                { s.points.back().x + uniform(-200, 200), s.points.back().y + uniform(-200, 200) });
        s.width = uniform(1, 6);
        s.colour = uint32_t(uniform(0, 0xFFFFFF)) << 8 | 0xFF;
        scene.strokes.push_back(std::move(s));
    }
    return scene;
}

void drawOurs(kv::CArt2D& art, const Scene& scene)
{
    for (const Ellipse& e : scene.ellipses) {
        kv::RenderedPath area = art.MakeRendered(art.EllipsePath(e.cx, e.cy, e.rx, e.ry, 0.6));
        art.FillRendered(area, e.colour);
    }
    for (const Stroke& s : scene.strokes) {
        // The line is split into dashes before StrokePath widens it, so each dash gets its own
        // outline.
        kv::VecPath dashed = art.DashPath(art.PolylinePath(s.points), s.width, kv::CArt2D::DashPlain);
        art.FillRendered(art.MakeRendered(art.StrokePath(dashed, s.width, 0)), s.colour);
    }
}

void setSource(cairo_t* cr, uint32_t colourAlpha)
{
    // colour × 256 + alpha, colour 0x00BBGGRR.
    const uint32_t c = colourAlpha >> 8;
    // Red is the lowest colour byte: 0x11223380 gives c = 0x112233, so red 0x33 (0.2), green 0x22
    // (0.13), blue 0x11 (0.07) and alpha 0x80 (0.5).
    cairo_set_source_rgba(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0,
        (colourAlpha & 0xFF) / 255.0);
}

void drawCairo(cairo_t* cr, const Scene& scene)
{
    for (const Ellipse& e : scene.ellipses) {
        const int kx = int(e.rx * kEllipseHandle), ky = int(e.ry * kEllipseHandle);
        const int cx = e.cx, cy = e.cy, rx = e.rx, ry = e.ry;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - rx, cy);
        cairo_curve_to(cr, cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry);
        cairo_curve_to(cr, cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy);
        cairo_curve_to(cr, cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry);
        cairo_curve_to(cr, cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy);
        cairo_close_path(cr);
        setSource(cr, e.colour);
        cairo_fill(cr);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    for (const Stroke& s : scene.strokes) {
        // On and off lengths: width 3 gives 15 and 15. The square cap adds half the width at both
        // ends of each dash, so 18 are painted and 12 left open.
        const double dashes[2] = { 5 * s.width, 5 * s.width };
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_set_line_width(cr, s.width);
        cairo_new_path(cr);
        cairo_move_to(cr, s.points[0].x, s.points[0].y);
        for (size_t i = 1; i < s.points.size(); ++i)
            cairo_line_to(cr, s.points[i].x, s.points[i].y);
        setSource(cr, s.colour);
        cairo_stroke(cr);
    }
}

void BM_EllipsesAndDashedStrokes(benchmark::State& state)
{
    const Scene scene = makeScene();
    const int stride = kWidth * 3;
    std::vector<uint8_t> pixels(size_t(stride) * kHeight);
    kv::CArt2D art;
    art.Attach(nullptr, pixels.data(), kWidth, kHeight, stride);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);

    using Clock = std::chrono::steady_clock;
    double oursTotal = 0, cairoTotal = 0;
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), 0xFF);
        const auto t0 = Clock::now();
        drawOurs(art, scene);
        const auto t1 = Clock::now();
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        const auto t2 = Clock::now();
        drawCairo(cr, scene);
        // Inside the timed span, so that any drawing cairo still holds back is counted too.
        cairo_surface_flush(surface);
        const auto t3 = Clock::now();
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        oursTotal += ours;
        cairoTotal += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(ours);
        benchmark::DoNotOptimize(pixels.data());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursTotal / n * 1000;
    state.counters["cairo_ms"] = cairoTotal / n * 1000;
    // A ratio of sums, so longer iterations weigh more than in a mean of ratios; 0 stands for no
    // measured cairo time.
    state.counters["ratio"] = cairoTotal > 0 ? oursTotal / cairoTotal : 0;
}
BENCHMARK(BM_EllipsesAndDashedStrokes)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

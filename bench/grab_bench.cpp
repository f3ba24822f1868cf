// Grabbing and differencing one frame at 1920 × 1080 and 3840 × 2160, for
// each grabber, against a plain XGetImage and memcmp of the same area in the
// same run. Between frames a separate client paints a moving square, so
// every frame has a change to find.
//
// Runs on $DISPLAY when its screen is at least 3840 × 2160, otherwise on a
// private Xvfb of that size started here.
#include "capture/frame_diff.h"
#include "platform/grabber.h"
#include "ratio_reporter.h"
#include "xgetimage_baseline.h"

#include "support/xvfb_server.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kBigWidth = 3840, kBigHeight = 2160;

// The display the benchmarks use, and the client that changes the screen.
struct Screen {
    std::unique_ptr<kvtest::XvfbServer> server;
    std::string name;
    Display* painter = nullptr;
    GC gc = nullptr;
    int frame = 0;

    Screen()
    {
        if (const char* env = std::getenv("DISPLAY"); env && fits(env))
            name = env;
        else if ((server = kvtest::XvfbServer::start(
                      std::to_string(kBigWidth) + "x" + std::to_string(kBigHeight) + "x24")))
            name = server->displayName();
        painter = name.empty() ? nullptr : XOpenDisplay(name.c_str());
        if (painter)
            gc = XCreateGC(painter, DefaultRootWindow(painter), 0, nullptr);
    }

    ~Screen()
    {
        if (painter) {
            XFreeGC(painter, gc);
            XCloseDisplay(painter);
        }
    }

    static bool fits(const char* display)
    {
        Display* d = XOpenDisplay(display);
        if (!d)
            return false;
        const bool big = DisplayWidth(d, DefaultScreen(d)) >= kBigWidth
            && DisplayHeight(d, DefaultScreen(d)) >= kBigHeight;
        XCloseDisplay(d);
        return big;
    }

    // A 200 × 200 square of a new colour at a new place inside area.
    void change(const kv::Rect& area)
    {
        ++frame;
        XSetForeground(painter, gc, 0x10203u * unsigned(frame) & 0xFFFFFF);
        const int x = area.left + (frame * 37) % (area.width() - 200);
        const int y = area.top + (frame * 23) % (area.height() - 200);
        XFillRectangle(painter, DefaultRootWindow(painter), gc, x, y, 200, 200);
        XSync(painter, False);
    }
};

Screen& screen()
{
    static Screen s;
    return s;
}

kv::Rect areaOf(const benchmark::State& state)
{
    return { 0, 0, int(state.range(0)), int(state.range(1)) };
}

void XGetImageMemcmp(benchmark::State& state)
{
    Screen& s = screen();
    if (!s.painter)
        return state.SkipWithError("no X display");
    const kv::Rect area = areaOf(state);
    kvbench::xgetimageMemcmp(state, s.name, area, [&] { s.change(area); });
}

// Grab into the current buffer, compare with the previous, swap: the capture
// loop's steps one and two.
void grabAndDiff(benchmark::State& state, kv::GrabberOpenResult (*open)(const std::string&), int scale)
{
    Screen& s = screen();
    if (!s.painter)
        return state.SkipWithError("no X display");
    kv::GrabberOpenResult opened = open(s.name);
    if (!opened.grabber)
        return state.SkipWithError(opened.error.c_str());
    kv::ScreenGrabber& grabber = *opened.grabber;
    const kv::Rect area = areaOf(state);
    const kv::Size compared = scale ? kv::ScreenGrabber::scaledSize(area.size(), scale) : area.size();
    auto full = grabber.createBuffer(area.size());
    auto current = grabber.createBuffer(compared);
    auto previous = grabber.createBuffer(compared);
    kv::FrameDiff diff;
    diff.setupCapture(area, scale, grabber.rowOrder(), grabber.format().colourBits());
    int changes = 0;
    for (auto _ : state) {
        s.change(area);
        std::swap(current, previous);
        const kv::GrabResult r
            = scale ? grabber.grabScaled(area, scale, *full, *current) : grabber.grab(area, *current);
        if (!r)
            return state.SkipWithError(r.detail.c_str());
        diff.DiffFrames(*current, *previous);
        changes += diff.count() > 0;
    }
    state.counters["changed"] = benchmark::Counter(changes, benchmark::Counter::kAvgIterations);
}

void ImageGrabberDiff(benchmark::State& state)
{
    grabAndDiff(state, kv::openX11ImageGrabber, 0);
}
void ShmGrabberDiff(benchmark::State& state)
{
    grabAndDiff(state, kv::openX11ShmGrabber, 0);
}
void ShmGrabberHalfDiff(benchmark::State& state)
{
    grabAndDiff(state, kv::openX11ShmGrabber, 2);
}
void ShmGrabberQuarterDiff(benchmark::State& state)
{
    grabAndDiff(state, kv::openX11ShmGrabber, 4);
}

// The differencing alone on a frame that changed everywhere (its worst case:
// every chunk is looked at pixel by pixel) against memcmp reading the same
// number of bytes (of two equal frames, so that it cannot stop early).
void diffAlone(benchmark::State& state, bool useMemcmp)
{
    const kv::Rect area = areaOf(state);
    kv::PixelBuffer a(area.size(), 32, kv::RowOrder::TopDown), b(area.size(), 32, kv::RowOrder::TopDown);
    a.fill(0x00102030);
    b.fill(useMemcmp ? 0x00102030 : 0x00302010);
    kv::FrameDiff diff;
    diff.setupCapture(area, 0, kv::RowOrder::TopDown, 0xFFFFFF);
    for (auto _ : state) {
        if (useMemcmp)
            benchmark::DoNotOptimize(std::memcmp(a.bits(), b.bits(), a.byteCount()));
        else
            diff.DiffFrames(a, b);
        benchmark::ClobberMemory();
    }
}
void DiffFramesFullChange(benchmark::State& state)
{
    diffAlone(state, false);
}
void MemcmpFullChange(benchmark::State& state)
{
    diffAlone(state, true);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({ 1920, 1080 })->Args({ kBigWidth, kBigHeight })->Unit(benchmark::kMillisecond);
}

BENCHMARK(XGetImageMemcmp)->Apply(sizes);
BENCHMARK(ImageGrabberDiff)->Apply(sizes);
BENCHMARK(ShmGrabberDiff)->Apply(sizes);
BENCHMARK(ShmGrabberHalfDiff)->Apply(sizes);
BENCHMARK(ShmGrabberQuarterDiff)->Apply(sizes);
BENCHMARK(MemcmpFullChange)->Apply(sizes);
BENCHMARK(DiffFramesFullChange)->Apply(sizes);

bool compareAll()
{
    for (const char* size : { "/1920/1080", "/3840/2160" }) {
        const std::string baseline = std::string("XGetImageMemcmp") + size;
        for (const char* subject :
            { "ImageGrabberDiff", "ShmGrabberDiff", "ShmGrabberHalfDiff", "ShmGrabberQuarterDiff" })
            kvbench::compare(subject + std::string(size), baseline);
        kvbench::compare(std::string("DiffFramesFullChange") + size, std::string("MemcmpFullChange") + size);
    }
    return true;
}
const bool kCompared = compareAll();

} // namespace

KV_BENCHMARK_MAIN()

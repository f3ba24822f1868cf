// The recording engine's cost on a private Xvfb of each size asked for.
//
// Per frame: grab, difference (where the server reports drawing), copy the
// changed blocks and pack them (the engine's three steps plus the compression
// thread's work), for each grabber
// (XGetImage, MIT-SHM, MIT-SHM comparing half-size pictures), against a plain
// XGetImage, a whole-frame comparison, and a copy and LZO packing of the
// whole changed frame, of the same screen. Only these steps are timed; a
// client changes the screen between frames: a moving 200 × 200 square,
// stripes over the whole screen, or the next frame of a scrolling terminal
// beside a moving window (motion_painter.h). The counters split each frame
// into its parts, in real time (grab_ms, ...) and in CPU time of the
// recording thread (grab_cpu_ms, ...): grab, diff, copy (taking the blocks,
// which packs blocks at the screen's depth at once) and pack (the compression
// thread's share).
//
// Per recording: the CPU time our process spends recording at 10 frames per
// second with the MIT-SHM grabber (and, for the stripes, the two others),
// against ffmpeg's x11grab on the same display at the same rate in the same
// run, in three forms: only grabbing and passing the frames on untouched
// (-c:v copy into the null muxer), only grabbing and copying each frame (raw
// video into the null muxer), and encoding with its Screen Video encoder
// (flashsv). The cheaper grab-only form is the floor of any recorder that
// reads the screen this way; a note names it. Three screens: full-screen
// stripes, a scrolling terminal, and a still screen with the pointer resting.
// The motion is painted by a separate process (this program started again
// with --paint-motion), so it counts on neither side. Both are reported as CPU
// seconds (manual time), so the ratio is the share of ffmpeg's CPU. It is
// printed only when both sides kept nearly the same frames, ffmpeg's as its
// own progress report counts them (x11grab drops frames when the encoder
// cannot keep up); otherwise a line "no ratio" gives both counts. A still
// recording keeps few frames by design: its ratios are always printed.
// The summary prints each side's share of one core, the frames each kept,
// the CPU per kept frame, and the length of our capture queue (its largest
// during the recording and when the recording stopped). A recording whose
// queue passes 40 frames is growing; it is stopped early (the captured
// pictures wait in the queue unpacked) and the summary says so.
//
// Options: --quick (5 s recordings at 1920x1080, few frames: a smoke run),
// --seconds N (length of each recording, default 60), --sizes WxH,... (default
// 1920x1080,3840x2160). Google Benchmark's own options work as usual.
#include "bench_options.h"
#include "child_process.h"
#include "ffmpeg_screen_video.h"
#include "ratio_reporter.h"

#include "capture/capture_blocks.h"
#include "capture/capture_engine.h"
#include "capture/compression_thread.h"
#include "capture/frame_diff.h"
#include "platform/grabber.h"

#include "support/xvfb_server.h"

#include <lzo/lzo1x.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros clash with the headers above.
#include "motion_painter.h"
#include "xgetimage_baseline.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Options {
    int seconds = 60;
    int frameIterations = 100;
    std::vector<std::string> sizes { "1920x1080", "3840x2160" };
};

struct ScreenSize {
    int width = 0, height = 0;
    std::string text;
};

ScreenSize parseSize(const std::string& text)
{
    ScreenSize size { 0, 0, text };
    if (std::sscanf(text.c_str(), "%dx%d", &size.width, &size.height) != 2 || size.width < 400
        || size.height < 300 || size.width > 8192 || size.height > 8192
        || text != std::to_string(size.width) + "x" + std::to_string(size.height))
        kvbench::BenchOptions::fail("--sizes", "wants sizes such as 1920x1080 (400x300 to 8192x8192)");
    return size;
}

// How the screen changes between two frames.
enum class Change { Square, Stripes, Terminal };

const char* nameOf(Change c)
{
    return c == Change::Square ? "square" : c == Change::Stripes ? "stripes" : "terminal";
}

using kvbench::Motion;

// A private Xvfb of one size and a client that changes its screen.
class Screen {
public:
    explicit Screen(const ScreenSize& size)
        : m_size(size)
    {
        m_server = kvtest::XvfbServer::start(size.text + "x24");
        if (m_server)
            m_painter = XOpenDisplay(m_server->displayName().c_str());
        if (m_painter)
            m_gc = XCreateGC(m_painter, DefaultRootWindow(m_painter), 0, nullptr);
    }
    ~Screen()
    {
        if (m_painter) {
            XFreeGC(m_painter, m_gc);
            XCloseDisplay(m_painter);
        }
    }

    bool ok() const { return m_painter != nullptr; }
    const std::string& name() const { return m_server->displayName(); }
    const ScreenSize& size() const { return m_size; }
    kv::Rect area() const { return { 0, 0, m_size.width, m_size.height }; }

    // A 200 × 200 square of a new colour at a new place.
    void square()
    {
        ++m_step;
        XSetForeground(m_painter, m_gc, 0x10203u * unsigned(m_step) & 0xFFFFFF);
        XFillRectangle(m_painter, DefaultRootWindow(m_painter), m_gc, (m_step * 37) % (m_size.width - 200),
            (m_step * 23) % (m_size.height - 200), 200, 200);
        XSync(m_painter, False);
    }
    void stripes()
    {
        kvbench::paintStripes(
            m_painter, DefaultRootWindow(m_painter), m_gc, m_size.width, m_size.height, ++m_step);
    }
    // The next frame of a scrolling terminal beside a moving window.
    void terminal()
    {
        if (!m_terminal)
            m_terminal = std::make_unique<kvbench::TerminalPainter>(
                m_painter, DefaultRootWindow(m_painter), m_gc, m_size.width, m_size.height);
        m_terminal->paint(++m_step);
    }
    void change(Change kind)
    {
        switch (kind) {
        case Change::Square:
            return square();
        case Change::Stripes:
            return stripes();
        case Change::Terminal:
            return terminal();
        }
    }

private:
    ScreenSize m_size;
    std::unique_ptr<kvtest::XvfbServer> m_server;
    Display* m_painter = nullptr;
    GC m_gc = nullptr;
    int m_step = 0;
    std::unique_ptr<kvbench::TerminalPainter> m_terminal;
};

// One Xvfb per size, started when first needed and kept for the run.
Screen& screenOf(const ScreenSize& size)
{
    static std::map<std::string, std::unique_ptr<Screen>> screens;
    std::unique_ptr<Screen>& s = screens[size.text];
    if (!s)
        s = std::make_unique<Screen>(size);
    return *s;
}

struct GrabberKind {
    const char* name;
    kv::GrabberOpenResult (*open)(const std::string&);
    int scale; // of the compared pictures
    int captureType; // CaptureRequest::captureType choosing it
    int grabMode; // the engine's role: 1 XGetImage ("GDI"), 0 MIT-SHM
};

const GrabberKind kGrabbers[] = {
    { "XGetImage", kv::openX11ImageGrabber, 0, 1, 1 },
    { "MIT-SHM", kv::openX11ShmGrabber, 0, 0, 0 },
    { "MIT-SHM-half", kv::openX11ShmGrabber, 2, 3, 0 },
};

void xgetimageMemcmp(benchmark::State& state, const ScreenSize& size, Change change)
{
    Screen& s = screenOf(size);
    if (!s.ok())
        return state.SkipWithError("no private Xvfb");
    // Like the measured side, a changed frame is copied out and packed with
    // LZO (here all of it, with no search for the changed box).
    std::vector<uint8_t> copy, packed, work(LZO1X_1_MEM_COMPRESS);
    if (lzo_init() != LZO_E_OK)
        return state.SkipWithError("LZO cannot start");
    kvbench::xgetimageMemcmp(
        state, s.name(), s.area(), [&] { s.change(change); }, true,
        [&](const char* data, size_t size) {
            copy.assign(data, data + size);
            packed.resize(size + size / 16 + 64 + 3);
            lzo_uint length = packed.size();
            lzo1x_1_compress(copy.data(), size, packed.data(), &length, work.data());
            benchmark::DoNotOptimize(length);
        });
}

// CPU seconds of the calling thread.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Steps one to three of the engine and the packing of the blocks (whole rows
// packed straight from the grab, as the engine does), as a
// recording does them, with the same buffers the engine makes.
void grabDiffPack(benchmark::State& state, const ScreenSize& size, const GrabberKind& kind, Change change)
{
    Screen& s = screenOf(size);
    if (!s.ok())
        return state.SkipWithError("no private Xvfb");
    kv::GrabberOpenResult opened = kind.open(s.name());
    if (!opened.grabber)
        return state.SkipWithError(opened.error.c_str());
    kv::ScreenGrabber& grabber = *opened.grabber;
    const kv::ScreenFormat& format = grabber.format();
    const kv::Rect area = s.area();
    std::unique_ptr<kv::PixelBuffer> full, current, previous;
    if (kind.scale) {
        const kv::Size reduced = kv::ScreenGrabber::scaledSize(area.size(), kind.scale);
        full = grabber.createBuffer(area.size());
        current = std::make_unique<kv::PixelBuffer>(reduced, format.bitsPerPixel, kv::RowOrder::TopDown);
        previous = std::make_unique<kv::PixelBuffer>(reduced, format.bitsPerPixel, kv::RowOrder::TopDown);
    } else {
        current = grabber.createBuffer(area.size());
        previous = grabber.createBuffer(area.size());
    }
    auto grab = [&](kv::PixelBuffer& into) {
        return kind.scale ? grabber.grabScaled(area, kind.scale, *full, into) : grabber.grab(area, into);
    };
    kv::FrameDiff diff;
    diff.setupCapture(area, kind.scale, current->rowOrder(), format.colourBits());
    grabber.drawnSince(area); // the first answer is the whole area
    if (!grab(*current))
        return state.SkipWithError("grab failed");
    kv::Rect drawnDuringGrab = grabber.drawnSince(area);

    std::vector<uint8_t> rows;
    double grabTime = 0, diffTime = 0, copyTime = 0, packTime = 0;
    // The same parts in CPU time of this thread: what the recorder pays,
    // whatever else the machine runs (the server's side of a grab is not in
    // it).
    double grabCpu = 0, diffCpu = 0, copyCpu = 0, packCpu = 0;
    size_t packed = 0;
    int blocks = 0;
    for (auto _ : state) {
        s.change(change);
        const double c0 = threadCpuSeconds();
        const auto t0 = Clock::now();
        // As the engine does: the pictures are compared where the server
        // reports drawing before and after the grab.
        const kv::Rect drawn = grabber.drawnSince(area).united(drawnDuringGrab);
        std::swap(current, previous);
        if (!grab(*current))
            return state.SkipWithError("grab failed");
        drawnDuringGrab = grabber.drawnSince(area);
        const auto t1 = Clock::now();
        const double c1 = threadCpuSeconds();
        diff.DiffFrames(*current, *previous, drawn.united(drawnDuringGrab));
        const auto t2 = Clock::now();
        const double c2 = threadCpuSeconds();
        kv::rect_item frame;
        frame.count = uint8_t(diff.count());
        const kv::PixelBuffer& source = kind.scale ? *full : *current;
        for (int i = 0; i < diff.count(); ++i)
            kv::takeBlock(frame, i, source,
                kv::blockArea(source, diff.rects(), i, format, kind.grabMode != 1), format,
                kind.grabMode != 1, rows);
        const auto t3 = Clock::now();
        const double c3 = threadCpuSeconds();
        kv::CompressItem(frame);
        const auto t4 = Clock::now();
        const double c4 = threadCpuSeconds();
        grabCpu += c1 - c0;
        diffCpu += c2 - c1;
        copyCpu += c3 - c2;
        packCpu += c4 - c3;
        for (int i = 0; i < frame.count; ++i)
            packed += frame.data[size_t(i)].size();
        blocks += frame.count;
        grabTime += std::chrono::duration<double>(t1 - t0).count();
        diffTime += std::chrono::duration<double>(t2 - t1).count();
        copyTime += std::chrono::duration<double>(t3 - t2).count();
        packTime += std::chrono::duration<double>(t4 - t3).count();
        state.SetIterationTime(std::chrono::duration<double>(t4 - t0).count());
    }
    auto perFrameMs = [](double seconds) {
        return benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
    };
    state.counters["grab_ms"] = perFrameMs(grabTime);
    state.counters["diff_ms"] = perFrameMs(diffTime);
    state.counters["copy_ms"] = perFrameMs(copyTime);
    state.counters["pack_ms"] = perFrameMs(packTime);
    state.counters["grab_cpu_ms"] = perFrameMs(grabCpu);
    state.counters["diff_cpu_ms"] = perFrameMs(diffCpu);
    state.counters["copy_cpu_ms"] = perFrameMs(copyCpu);
    state.counters["pack_cpu_ms"] = perFrameMs(packCpu);
    state.counters["blocks"] = benchmark::Counter(blocks, benchmark::Counter::kAvgIterations);
    state.counters["packed_kB"]
        = benchmark::Counter(double(packed) / 1000, benchmark::Counter::kAvgIterations);
}

// Looks at the document's capture queue every 10 ms while a recording runs.
// Its own CPU time is known so that it can be taken out of the recording's.
// A queue that passes `limit` frames is growing: overflowed() tells the
// recording to stop before the captured pictures fill the machine's memory.
class QueueWatch {
public:
    QueueWatch(kv::glimpser& doc, int limit)
        : m_limit(limit)
        , m_thread([this, &doc] { run(doc); })
    {
    }
    ~QueueWatch() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int longest() const { return m_longest; }
    int frames() const { return m_frames; }
    bool overflowed() const { return m_longest > m_limit; }
    double cpuSeconds() const { return m_cpu; }

private:
    void run(kv::glimpser& doc)
    {
        while (!m_stop) {
            const int pending = doc.queue_pending();
            m_longest = std::max(m_longest.load(), pending);
            m_frames = std::max(m_frames.load(), doc.frame_count() + pending);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_cpu = threadCpuSeconds();
    }
    const int m_limit;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_longest { 0 }, m_frames { 0 };
    std::atomic<double> m_cpu { 0 };
    std::thread m_thread;
};

class QuietOwner : public kv::RecordingOwner {
public:
    void showCaptureMessage(const std::string& text) override { message = text; }
    void soundRecorded(kv::glimpser&, const std::string&, uint32_t, uint32_t) override { }
    std::string message;
};

// Captured pictures wait in the queue unpacked (up to 33 MB each at
// 3840 × 2160): a recording whose queue passes this many is stopped.
constexpr int kQueueLimit = 40;

// Motion Still: nothing paints, a still screen with the pointer resting.
void recordingCpu(
    benchmark::State& state, const ScreenSize& size, const GrabberKind& kind, int seconds, Motion motion)
{
    Screen& s = screenOf(size);
    if (!s.ok())
        return state.SkipWithError("no private Xvfb");
    const fs::path folder = fs::temp_directory_path() / ("kv_capture_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (auto _ : state) {
        std::unique_ptr<kvbench::ChildProcess> painter = kvbench::startPainter(s.name(), false, motion);
        if (motion != Motion::Still && !painter)
            return state.SkipWithError("the painter cannot be started");
        kv::glimpser doc;
        QuietOwner owner;
        kv::CaptureServices services;
        const std::string name = s.name();
        services.openGdiGrabber = [name] { return kv::openX11ImageGrabber(name); };
        services.openDxGrabber = [name] { return kv::openX11ShmGrabber(name); };
        services.openCursorSource = [name] { return kv::openX11CursorSource(name); };
        services.hookLibrary.clear();
        kv::CaptureEngine engine(doc, owner, services);
        engine.abandon = true; // saving is not part of recording
        kv::CaptureRequest request;
        request.projectName = "bench";
        request.projectFolder = folder.string();
        request.captureType = kind.captureType;

        rusage before {}, after {};
        getrusage(RUSAGE_SELF, &before);
        const auto start = Clock::now();
        QueueWatch watch(doc, kQueueLimit);
        if (!engine.start(request))
            return state.SkipWithError("the recording did not start");
        while (secondsSince(start) < seconds && !watch.overflowed())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double recorded = secondsSince(start);
        const int queuedAtStop = doc.queue_pending();
        engine.stop();
        engine.wait();
        const double teardown = secondsSince(start) - recorded;
        watch.stop();
        getrusage(RUSAGE_SELF, &after);
        painter.reset();
        if (engine.grabMode() != kind.grabMode || (kind.scale && engine.scale() != kind.scale))
            return state.SkipWithError(("another grabber was used: " + owner.message).c_str());
        const double cpu = kvbench::cpuSeconds(after) - kvbench::cpuSeconds(before) - watch.cpuSeconds();
        state.SetIterationTime(cpu);
        state.counters["cpu_share_%"] = 100 * cpu / recorded;
        state.counters["frames"] = watch.frames();
        state.counters["queue_max"] = watch.longest();
        state.counters["queue_at_stop"] = queuedAtStop;
        // Fresh pages cost a fault each, which on a virtual machine can take
        // more than packing the page's worth of pixels.
        const long faults = after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
        state.counters["faults_per_frame"] = double(faults) / std::max(1, watch.frames());
        kvbench::addNote(
            "recording %s (%s) with %s: %.1f s (teardown %.1f s), %d frames, CPU %.2f s = %.2f%% of "
            "one core, %.2f ms a frame, %.0f page faults a frame; capture queue at most %d, %d when "
            "stopped%s",
            size.text.c_str(), kvbench::nameOf(motion), kind.name, recorded, teardown, watch.frames(), cpu,
            100 * cpu / recorded, 1000 * cpu / std::max(1, watch.frames()),
            double(faults) / std::max(1, watch.frames()), watch.longest(), queuedAtStop,
            watch.overflowed() ? "; STOPPED EARLY: the queue kept growing" : "");
        if (motion == Motion::Still)
            kvbench::addNote("aim of under 1%% of a core for a still screen: %s",
                cpu < 0.01 * recorded ? "met" : "NOT met");
    }
    fs::remove_all(folder);
}

void ffmpegCpu(
    benchmark::State& state, const ScreenSize& size, int seconds, Motion motion, kvbench::FfmpegForm form)
{
    Screen& s = screenOf(size);
    if (!s.ok())
        return state.SkipWithError("no private Xvfb");
    const fs::path out
        = fs::temp_directory_path() / ("kv_capture_bench_" + std::to_string(getpid()) + ".flv");
    for (auto _ : state) {
        std::unique_ptr<kvbench::ChildProcess> painter = kvbench::startPainter(s.name(), false, motion);
        if (motion != Motion::Still && !painter)
            return state.SkipWithError("the painter cannot be started");
        const kvbench::FfmpegRecording r = kvbench::recordWithFfmpeg(s.name(), size.text, seconds, out, form);
        painter.reset();
        if (!r.error.empty())
            return state.SkipWithError(r.error.c_str());
        const double wall = r.wallSeconds, cpu = r.cpuSeconds;
        const int frames = r.frames;
        state.SetIterationTime(cpu);
        state.counters["cpu_share_%"] = 100 * cpu / wall;
        state.counters["frames"] = frames;
        kvbench::addNote("ffmpeg %s %s (%s): %.1f s, %d frames, CPU %.2f s = %.2f%% of one core, "
                         "%.2f ms a frame",
            kvbench::describe(form), size.text.c_str(), kvbench::nameOf(motion), wall, frames, cpu,
            100 * cpu / wall, 1000 * cpu / std::max(1, frames));
        if (form != kvbench::FfmpegForm::Flashsv)
            kvbench::noteGrabShare(size.text + " (" + kvbench::nameOf(motion) + ")", form, cpu / wall);
    }
    fs::remove(out);
}

void registerOnce(const std::string& name, std::function<void(benchmark::State&)> body)
{
    benchmark::RegisterBenchmark(name.c_str(), std::move(body))
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

void registerAll(const Options& options)
{
    const std::string frameSuffix = "/iterations:" + std::to_string(options.frameIterations) + "/manual_time";
    const std::string onceSuffix = "/iterations:1/manual_time";
    for (const std::string& text : options.sizes) {
        const ScreenSize size = parseSize(text);
        for (const Change change : { Change::Square, Change::Stripes, Change::Terminal }) {
            const std::string baseline = std::string("XGetImageMemcmp/") + nameOf(change) + "/" + text;
            benchmark::RegisterBenchmark(
                baseline.c_str(), [=](benchmark::State& state) { xgetimageMemcmp(state, size, change); })
                ->UseManualTime()
                ->Iterations(options.frameIterations)
                ->Unit(benchmark::kMillisecond);
            for (const GrabberKind& kind : kGrabbers) {
                const std::string subject
                    = std::string("GrabDiffPack/") + kind.name + "/" + nameOf(change) + "/" + text;
                benchmark::RegisterBenchmark(subject.c_str(),
                    [=, &kind](benchmark::State& state) { grabDiffPack(state, size, kind, change); })
                    ->UseManualTime()
                    ->Iterations(options.frameIterations)
                    ->Unit(benchmark::kMillisecond);
                kvbench::compare(subject + frameSuffix, baseline + frameSuffix);
            }
        }
        // Whole recordings of full-screen motion, of a scrolling terminal
        // and of a still screen with the pointer resting (MIT-SHM only, the
        // grabber a recording uses first), each against ffmpeg on the same
        // screen.
        using kvbench::FfmpegForm;
        for (const Motion motion : { Motion::Stripes, Motion::Terminal, Motion::Still }) {
            const std::string scene = std::string(kvbench::nameOf(motion)) + "/" + text;
            const std::string flashsv = "FfmpegX11grabFlashsvCpu/" + scene;
            const std::string grabCopy = "FfmpegX11grabCopyCpu/" + scene;
            const std::string grabOnly = "FfmpegX11grabOnlyCpu/" + scene;
            for (const GrabberKind& kind : kGrabbers) {
                if (motion != Motion::Stripes && kind.grabMode != 0)
                    continue;
                if (motion != Motion::Stripes && kind.scale)
                    continue;
                const std::string subject = std::string("RecordingCpu/") + kind.name + "/" + scene;
                registerOnce(subject, [=, &kind](benchmark::State& state) {
                    recordingCpu(state, size, kind, options.seconds, motion);
                });
                // A still recording keeps few frames by design: its ratio
                // holds whatever the frames.
                for (const std::string& baseline : { grabOnly, grabCopy, flashsv }) {
                    if (motion == Motion::Still && baseline == flashsv)
                        continue;
                    if (motion == Motion::Still)
                        kvbench::compare(subject + onceSuffix, baseline + onceSuffix);
                    else
                        kvbench::compareSameFrames(subject + onceSuffix, baseline + onceSuffix);
                }
            }
            for (const auto& [name, form] :
                { std::pair { grabOnly, FfmpegForm::GrabOnly }, std::pair { grabCopy, FfmpegForm::GrabCopy },
                    std::pair { flashsv, FfmpegForm::Flashsv } }) {
                if (motion == Motion::Still && form == FfmpegForm::Flashsv)
                    continue;
                registerOnce(name, [=, form = form](benchmark::State& state) {
                    ffmpegCpu(state, size, options.seconds, motion, form);
                });
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (int painted = 0; kvbench::runAsPainter(argc, argv, painted))
        return painted;
    kvbench::BenchOptions args(argc, argv);
    Options options;
    if (args.flag("--quick")) {
        options.seconds = 5;
        options.frameIterations = 10;
        options.sizes = { "1920x1080" };
    }
    options.seconds = args.number("--seconds", options.seconds, 1, 3600);
    options.sizes = args.list("--sizes", options.sizes);
    registerAll(options);
    return kvbench::runBenchmarks(argc, argv);
}

// The recording engine's cost at 1920 × 1080 on a private Xvfb.
//
// Per frame: grab, difference, copy the changed blocks and pack them (the
// engine's three steps plus the compression thread's work), for each
// grabber, against a plain XGetImage and memcmp of the same area. A client
// paints a moving square between frames.
//
// Per recording: the CPU time our process spends recording 10 s of
// full-screen motion at 10 frames per second, against the CPU time of
// ffmpeg's x11grab recording the same display at the same rate with its
// Flash Screen Video encoder, in the same run. Both are reported as CPU
// seconds (manual time), so the ratio is the share of ffmpeg's CPU.
#include "capture/capture_blocks.h"
#include "capture/capture_engine.h"
#include "capture/compression_thread.h"
#include "capture/frame_diff.h"
#include "platform/grabber.h"
#include "ratio_reporter.h"
#include "xgetimage_baseline.h"

#include "support/xvfb_server.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRecordSeconds = 10;

struct Screen {
    std::unique_ptr<kvtest::XvfbServer> server;
    std::string name;
    Display* painter = nullptr;
    GC gc = nullptr;
    int frame = 0;

    Screen()
    {
        server = kvtest::XvfbServer::start(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
        if (server)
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
    void square()
    {
        ++frame;
        XSetForeground(painter, gc, 0x10203u * unsigned(frame) & 0xFFFFFF);
        XFillRectangle(painter, DefaultRootWindow(painter), gc, (frame * 37) % (kWidth - 200),
            (frame * 23) % (kHeight - 200), 200, 200);
        XSync(painter, False);
    }
};

Screen& screen()
{
    static Screen s;
    return s;
}

void XGetImageMemcmp(benchmark::State& state)
{
    Screen& s = screen();
    if (!s.painter)
        return state.SkipWithError("no X display");
    kvbench::xgetimageMemcmp(state, s.name, { 0, 0, kWidth, kHeight }, [&] { s.square(); });
}

// Steps one to three and the packing of the blocks, as a recording does them.
void frameSteps(benchmark::State& state, kv::GrabberOpenResult (*open)(const std::string&), bool gdiRole)
{
    Screen& s = screen();
    if (!s.painter)
        return state.SkipWithError("no X display");
    kv::GrabberOpenResult opened = open(s.name);
    if (!opened.grabber)
        return state.SkipWithError(opened.error.c_str());
    kv::ScreenGrabber& grabber = *opened.grabber;
    const kv::Rect area { 0, 0, kWidth, kHeight };
    auto current = grabber.createBuffer(area.size());
    auto previous = grabber.createBuffer(area.size());
    kv::FrameDiff diff;
    diff.setupCapture(area, 0, grabber.rowOrder(), grabber.format().colourBits());
    size_t packed = 0;
    for (auto _ : state) {
        s.square();
        std::swap(current, previous);
        if (!grabber.grab(area, *current))
            return state.SkipWithError("grab failed");
        diff.DiffFrames(*current, *previous);
        kv::rect_item frame;
        frame.count = uint8_t(diff.count());
        for (int i = 0; i < diff.count(); ++i) {
            const kv::Rect r = diff.rects()[size_t(i)];
            frame.captured[size_t(i)] = gdiRole ? kv::copyBlock24(*current, r, grabber.format())
                                                : kv::copyBlockScreen(*current, r, grabber.format());
        }
        kv::CompressItem(frame);
        for (int i = 0; i < frame.count; ++i)
            packed += frame.data[size_t(i)].size();
    }
    state.counters["packed"] = benchmark::Counter(double(packed), benchmark::Counter::kAvgIterations);
}

void ImageGrabberFrame(benchmark::State& state) { frameSteps(state, kv::openX11ImageGrabber, true); }
void ShmGrabberFrame(benchmark::State& state) { frameSteps(state, kv::openX11ShmGrabber, false); }

// A painter of full-screen motion at about 25 changes a second: stripes that
// move across the whole screen.
class Motion {
public:
    explicit Motion(const std::string& display)
        : m_thread([this, display] { run(display); })
    {
    }
    ~Motion()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void run(const std::string& display)
    {
        Display* d = XOpenDisplay(display.c_str());
        if (!d)
            return;
        GC gc = XCreateGC(d, DefaultRootWindow(d), 0, nullptr);
        for (int n = 0; !m_stop; ++n) {
            for (int x = 0; x < kWidth; x += 64) {
                XSetForeground(d, gc, unsigned((x * 7 + n * 40) & 0xFF) * 0x010101u ^ unsigned(n * 0x1327));
                XFillRectangle(d, DefaultRootWindow(d), gc, (x + n * 8) % kWidth, 0, 64, kHeight);
            }
            XSync(d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        XFreeGC(d, gc);
        XCloseDisplay(d);
    }
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

double cpuSeconds(const rusage& r)
{
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

class QuietOwner : public kv::RecordingOwner {
public:
    void showCaptureMessage(const std::string&) override { }
    void soundRecorded(kv::glimpser&, const std::string&, uint32_t, uint32_t) override { }
};

void RecordingCpu(benchmark::State& state)
{
    Screen& s = screen();
    if (!s.painter)
        return state.SkipWithError("no X display");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kv_capture_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        Motion motion(s.name);
        kv::glimpser doc;
        QuietOwner owner;
        kv::CaptureServices services;
        const std::string name = s.name;
        services.openGdiGrabber = [name] { return kv::openX11ImageGrabber(name); };
        services.openDxGrabber = [name] { return kv::openX11ShmGrabber(name); };
        services.openCursorSource = [name] { return kv::openX11CursorSource(name); };
        services.hookLibrary.clear();
        kv::CaptureEngine engine(doc, owner, services);
        engine.abandon = true; // the saving is not part of recording
        kv::CaptureRequest request;
        request.projectName = "bench";
        request.projectFolder = folder.string();
        request.captureType = static_cast<int>(state.range(0));
        rusage before {}, after {};
        getrusage(RUSAGE_SELF, &before);
        engine.start(request);
        std::this_thread::sleep_for(std::chrono::seconds(kRecordSeconds));
        engine.stop();
        engine.wait();
        getrusage(RUSAGE_SELF, &after);
        // Includes the painter's small share, measured alone as MotionCpu.
        state.SetIterationTime(cpuSeconds(after) - cpuSeconds(before));
    }
    std::filesystem::remove_all(folder);
}

// The painter alone: its part of the recording's CPU time.
void MotionCpu(benchmark::State& state)
{
    Screen& s = screen();
    if (!s.painter)
        return state.SkipWithError("no X display");
    for (auto _ : state) {
        rusage before {}, after {};
        getrusage(RUSAGE_SELF, &before);
        {
            Motion motion(s.name);
            std::this_thread::sleep_for(std::chrono::seconds(kRecordSeconds));
        }
        getrusage(RUSAGE_SELF, &after);
        state.SetIterationTime(cpuSeconds(after) - cpuSeconds(before));
    }
}

void FfmpegFlashsvCpu(benchmark::State& state)
{
    Screen& s = screen();
    if (!s.painter)
        return state.SkipWithError("no X display");
    const std::string out = (std::filesystem::temp_directory_path() / ("kv_capture_bench_" + std::to_string(getpid()) + ".flv")).string();
    for (auto _ : state) {
        Motion motion(s.name);
        std::vector<std::string> args { "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "x11grab",
            "-framerate", "10", "-video_size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i", s.name,
            "-t", std::to_string(kRecordSeconds), "-c:v", "flashsv", "-y", out };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
            return state.SkipWithError("ffmpeg cannot be started");
        int status = 0;
        rusage usage {};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(cpuSeconds(usage));
    }
    std::filesystem::remove(out);
}

BENCHMARK(XGetImageMemcmp)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageGrabberFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ShmGrabberFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(MotionCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordingCpu)->Arg(1)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FfmpegFlashsvCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

const bool kCompared = kvbench::compare("ImageGrabberFrame", "XGetImageMemcmp")
    && kvbench::compare("ShmGrabberFrame", "XGetImageMemcmp")
    && kvbench::compare("RecordingCpu/1/iterations:1/manual_time", "FfmpegFlashsvCpu/iterations:1/manual_time")
    && kvbench::compare("RecordingCpu/0/iterations:1/manual_time", "FfmpegFlashsvCpu/iterations:1/manual_time")
    && kvbench::compare("MotionCpu/iterations:1/manual_time", "FfmpegFlashsvCpu/iterations:1/manual_time");

} // namespace

KV_BENCHMARK_MAIN()

// In-view playback of a 1920 × 1080 recording (a frame of moving blocks and a
// pointer sample every 100 ms) in the program's editing view, on the
// offscreen platform: how late each frame is shown against its time, how far
// the playback's clock drifts from wall time, and the CPU it takes (share of
// one core), beside the CPU time of composing the same frames at the same
// positions without a window or a clock.
//
// Options: --seconds N (the recording's length, 60 by default), --quick (10 s).
#include "bench_options.h"
#include "ratio_reporter.h"
#include "support/widget_test_app.h"
#include "views/play_position.h"
#include "views/playback/play_clock.h"
#include "views/playback/playback_services.h"
#include "views/playback/sound_sink.h"
#include "views/view_composer.h"
#include "views/view_core.h"
#include "views/view_test_recording.h"
#include "views/widgets/cam_view.h"

#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr kv::Rect kCapture { 0, 0, 1920, 1080 };
constexpr QSize kClient { 1920, 1080 };

int g_seconds = 60;

std::unique_ptr<kv::glimpser> Recording()
{
    kvtest::SyntheticOptions o;
    o.capture = kCapture;
    o.frames = g_seconds * 10;
    o.maxSide = 400;
    auto doc = kvtest::syntheticRecording(o);
    doc->track.visible = 1;
    return doc;
}

double CpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double WallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The system clock, remembering the tick at which playback took its start.
class StartClock final : public kv::Clock {
public:
    uint32_t Now() override
    {
        const uint32_t now = m_steady.Now();
        if (!m_start) {
            m_start = now;
            m_startWall = WallMs();
        }
        return now;
    }
    void SleepUntil(uint32_t tick, kv::StopSignal& stop) override { m_steady.SleepUntil(tick, stop); }
    double startWall() const { return m_startWall; }

private:
    kv::SteadyClock m_steady;
    std::optional<uint32_t> m_start;
    double m_startWall = 0;
};

// The recording has no sound objects; nothing opens a sound device.
class NoSound final : public kv::SoundSink {
public:
    void Restart() override { }
    void Update() override { }
    void StartLocalSound(const std::filesystem::path&, double) override { }
    void StopAllSounds() override { }
};

// The editing view, noting the wall time and position of every picture it shows.
class TimedView final : public kv::CCamView {
public:
    struct Shown {
        double wall;
        uint32_t position;
    };
    std::vector<Shown> shown;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        CCamView::paintEvent(event);
        if (IsPlaying())
            shown.push_back({ WallMs(), GetPosition() });
    }
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_PlaybackInView(benchmark::State& state)
{
    kvtest::widgetTestApp();
    auto doc = Recording();
    kv::PlayPosition strip;
    StartClock clock;
    NoSound silence;
    kv::InstallPlaybackServices(&clock, &silence);
    kv::SetCurrentTimelineStrip(&strip);
    for (auto _ : state) {
        TimedView view;
        view.resize(kClient);
        view.show();
        QCoreApplication::processEvents();
        view.resize(kClient * 2 - view.viewport()->size());
        view.SetDocument(doc.get());
        view.SetActive(true);
        QCoreApplication::processEvents();

        QEventLoop loop;
        kv::SetPlayStateListener([&] {
            if (!view.IsPlaying())
                loop.quit();
        });
        const double cpu0 = CpuSeconds();
        view.Play();
        loop.exec();
        const double cpu = CpuSeconds() - cpu0;
        const double wall = WallMs() - clock.startWall();
        kv::SetPlayStateListener({});

        // Each frame's lateness: from its time to the first picture that
        // shows a position at or after it.
        double maxLate = 0;
        size_t next = 0;
        for (const auto& frame : doc->frames) {
            const uint32_t t = frame->time - doc->start_time;
            while (next < view.shown.size() && view.shown[next].position < t)
                ++next;
            if (next == view.shown.size())
                break;
            maxLate = std::max(maxLate, view.shown[next].wall - (clock.startWall() + t));
        }
        // Drift: the lateness of the pictures at the end against that at the start.
        std::vector<double> first, last;
        const size_t tenth = std::max<size_t>(1, view.shown.size() / 10);
        for (size_t i = 0; i < view.shown.size(); ++i) {
            const double late = view.shown[i].wall - (clock.startWall() + view.shown[i].position);
            if (i < tenth)
                first.push_back(late);
            if (i + tenth >= view.shown.size())
                last.push_back(late);
        }
        const double drift = Median(last) - Median(first);
        state.SetIterationTime(cpu);
        state.counters["max_late_ms"] = maxLate;
        state.counters["drift_ms"] = drift;
        state.counters["cpu_share_%"] = 100 * cpu / (wall / 1000);
        state.counters["pictures"] = double(view.shown.size());
        kvbench::addNote("playback of %d s at 1920x1080 in a %dx%d view: %.1f s wall, %zu pictures, latest "
                         "frame %.1f ms after "
                         "its time (one frame is 100 ms), drift %.1f ms, CPU %.2f s = %.1f%% of one core",
            g_seconds, view.viewport()->width(), view.viewport()->height(), wall / 1000, view.shown.size(),
            maxLate, drift, cpu, 100 * cpu / (wall / 1000));
        const double share = cpu / (wall / 1000);
        kvbench::addNote(
            "playback limits: never a frame late (under 100 ms): %s; drift under 10 ms: %s; under "
            "one core: %s",
            maxLate < 100 ? "met" : "NOT MET", std::abs(drift) < 10 ? "met" : "NOT MET",
            share < 1 ? "met" : "NOT MET");
        view.ReleaseDocument();
    }
    kv::SetCurrentTimelineStrip(nullptr);
    kv::SetCurrentEditingView(nullptr);
    kv::InstallPlaybackServices(nullptr, nullptr);
}

// The same positions composed without a window: the screen image at each
// 100-ms step, the whole client area and the pointer.
void BM_ComposeSameFrames(benchmark::State& state)
{
    auto doc = Recording();
    for (auto _ : state) {
        kv::ViewCore core;
        core.Attach(doc.get());
        kv::ViewComposer composer;
        composer.Resize({ kClient.width(), kClient.height() });
        const double cpu0 = CpuSeconds();
        for (uint32_t t = 0; t <= doc->end_time - doc->start_time; t += 100) {
            core.Seek(t);
            composer.Compose(
                core, {}, kv::Rect::fromSize(0, 0, kClient.width(), kClient.height()), kv::COMPOSE_ALL);
            composer.DrawCursorAtSample(core, {});
            benchmark::DoNotOptimize(composer.back().constBits());
        }
        const double cpu = CpuSeconds() - cpu0;
        state.SetIterationTime(cpu);
        kvbench::addNote(
            "composing the same %d s of frames without showing them: CPU %.2f s", g_seconds, cpu);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    kvbench::BenchOptions args(argc, argv);
    g_seconds = args.flag("--quick") ? 10 : 60;
    g_seconds = args.number("--seconds", g_seconds, 1, 3600);
    const std::string playback = "PlaybackInView/1920x1080";
    const std::string compose = "ComposeSameFrames/1920x1080";
    benchmark::RegisterBenchmark(playback.c_str(), BM_PlaybackInView)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(compose.c_str(), BM_ComposeSameFrames)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    const std::string suffix = "/iterations:1/manual_time";
    kvbench::compare(playback + suffix, compose + suffix);
    return kvbench::runBenchmarks(argc, argv);
}

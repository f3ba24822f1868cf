// Recordings of a private headless Wayland desktop through the desktop
// portal's screen cast: a native Wayland client shows known pictures step by
// step while the engine records at 10 frames per second; the saved project
// must compose, frame by frame, to those pictures (or their crop, for an
// area). The desktop draws the pointer into the picture and shows no program
// global input, so the pointer track and the input samples stay empty.
#include "capture/capture_engine.h"
#include "capture/screen_cast_services.h"

#include "headless_recorder.h"
#include "platform/wayland/portal_response.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/wayland/kwin_fake_input.h"
#include "support/wayland/mutter_remote_desktop.h"
#include "support/wayland/pattern_client.h"
#include "support/wayland/pattern_compare.h"
#include "support/wayland/pattern_steps.h"
#include "support/wayland/video_source.h"
#include "support/wayland/wayland_desktop.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using kv::Rect;

// Pixels of the composed picture that differ from the pattern step at area.
int differences(const kv::Surface& picture, int step, const Rect& area)
{
    return kvtest::patternDifferences(
        picture, step, area, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight);
}

using Kind = kvtest::WaylandDesktop::Kind;

// The restore token of the permission store's entry that lets GNOME's and
// KDE's portals share without asking.
constexpr const char* kSeededToken = "5eeded00-0000-4000-8000-000000000001";

// The desktop, the pattern client (animating or step by step) and a screen
// cast of the desktop's monitor.
struct WaylandBench {
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped { appServices };
    kvtest::TempDir dir;
    std::unique_ptr<kvtest::WaylandDesktop> desktop;
    std::unique_ptr<kvtest::PatternClient> client;
    std::shared_ptr<kv::ScreenCastSource> source;
    std::string token; // the restore token the source was given
    kvtest::WaylandDesktop::KwinWindow kdeWindow; // the recorded one, on KDE

    // On KDE the cast is of the client's window (KWin's virtual output gives
    // monitor casts no pictures), which fills the screen unless windowSize
    // ("WxH") asks for a normal window that KWin places; kdeInput: KWin takes
    // the test's input (kwin_fake_input.h).
    void start(
        bool animate, Kind kind = Kind::Sway, const std::string& windowSize = {}, bool kdeInput = false)
    {
        std::string why;
        desktop = kind == Kind::Gnome ? kvtest::WaylandDesktop::startGnome(dir.path(), &why)
            : kind == Kind::Kde       ? kvtest::WaylandDesktop::startKde(dir.path(), &why, kdeInput)
                                      : kvtest::WaylandDesktop::start(dir.path(), KV_SHM_CAST_PRELOAD, &why);
        ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
        if (kind == Kind::Gnome) {
            ASSERT_TRUE(desktop->seedGnomeMonitor(kSeededToken)) << desktop->logs();
            token = kSeededToken;
        }
        client = kvtest::PatternClient::start(
            *desktop, KV_PATTERN_WINDOW_PROGRAM, dir.path(), &why, animate, false, windowSize);
        ASSERT_TRUE(client) << why << desktop->logs();
        if (kind == Kind::Kde) {
            for (const auto& window : desktop->kwinWindows())
                if (window.resourceClass
                    == std::filesystem::path(KV_PATTERN_WINDOW_PROGRAM).filename().string())
                    kdeWindow = window;
            ASSERT_FALSE(kdeWindow.id.empty()) << "KWin does not list the client's window" << desktop->logs();
            ASSERT_TRUE(desktop->seedKdeWindow(kSeededToken, kdeWindow.id)) << desktop->logs();
            token = kSeededToken;
        }
        source = std::make_shared<kv::ScreenCastSource>(desktop->busAddress());
        // The wait for the first picture only guards against a hang: on a
        // busy machine the portal's link to a new stream can take long.
        source->firstFrameTimeout = std::chrono::minutes(2);
        source->choose(
            kind == Kind::Kde ? kv::PortalScreenCast::kWindow : kv::PortalScreenCast::kMonitor, token);
    }

    // Whether the screen shows the client's step, as a screen cast of its
    // own sees it (closed again on return). The client counts a step as
    // shown once it has painted it; on a busy machine the compositor puts
    // it on the screen later.
    bool screenShows(int step, std::string* why)
    {
        auto probe = std::make_shared<kv::ScreenCastSource>(desktop->busAddress());
        probe->firstFrameTimeout = std::chrono::minutes(2);
        const auto start = std::chrono::steady_clock::now();
        auto nextDraw = start + 3s;
        while (std::chrono::steady_clock::now() < start + 2min) {
            // Again within the same session: its newest picture.
            std::future<QImage> taken
                = std::async(std::launch::async, [probe, t = token] { return probe->snapshot(t); });
            while (taken.wait_for(10ms) != std::future_status::ready)
                QCoreApplication::processEvents();
            const QImage picture = taken.get();
            if (picture.isNull()) {
                *why = probe->lastError();
                return false;
            }
            if (kvtest::patternPictureDifferences(
                    picture, step, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight)
                == 0)
                return true;
            // The cast sends again only when something is drawn.
            if (std::chrono::steady_clock::now() >= nextDraw) {
                client->redraw();
                nextDraw = std::chrono::steady_clock::now() + 3s;
            }
            std::this_thread::sleep_for(10ms);
        }
        *why = "the screen never showed step " + std::to_string(step);
        return false;
    }

    // Runs the recording until it has more than `before` frames. The portal
    // drops a picture when the stream has no free buffer and sends again only
    // when something is drawn: meanwhile the client paints the same picture
    // again every few seconds, which makes no frame of its own.
    bool recordsFrameAfter(kvtest::HeadlessRecorder& recorder, int before)
    {
        const auto start = std::chrono::steady_clock::now();
        auto nextDraw = start + 3s;
        while (recorder.framesSoFar() == before && !recorder.done()
            && std::chrono::steady_clock::now() < start + 2min) {
            recorder.pump(10ms);
            if (std::chrono::steady_clock::now() >= nextDraw) {
                client->redraw();
                nextDraw = std::chrono::steady_clock::now() + 3s;
            }
        }
        return recorder.framesSoFar() > before;
    }
};

struct WaylandScenario {
    const char* name;
    int mode;
    Rect area; // kArea
    int captureType;
    Kind desktop = Kind::Sway;
};

class RecordingOnWayland : public ::testing::TestWithParam<WaylandScenario> { };

TEST_P(RecordingOnWayland, SavedProjectComposesToTheClientsPictures)
{
    const WaylandScenario scenario = GetParam();
    WaylandBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(false, scenario.desktop));
    const kvtest::TempDir& dir = bench.dir;
    auto& desktop = bench.desktop;
    auto& client = bench.client;
    auto& source = bench.source;
    kvtest::HeadlessRecorder recorder(kv::screenCastCaptureServices(source));
    recorder.engine->frameInterval = 100;
    // The recording's first frame is to be step 0, not the screen before
    // the client's picture reached it. KWin casts the client's window
    // itself (no screen to look at), which has shown nothing but step 0.
    if (scenario.desktop != Kind::Kde) {
        std::string why;
        ASSERT_TRUE(bench.screenShows(0, &why)) << why << desktop->logs();
    }

    kv::CaptureRequest request;
    request.mode = scenario.mode;
    request.area = scenario.area;
    request.projectName = "take";
    request.projectFolder = dir.path().string();
    request.captureType = scenario.captureType;
    request.notifyWindow = recorder.window();
    // A window's recording is the whole of its stream.
    request.windowRect = [] { return std::optional<Rect>(Rect { 0, 0, INT32_MAX, INT32_MAX }); };
    ASSERT_TRUE(recorder.engine->start(request));
    auto framesSoFar = [&] { return recorder.framesSoFar(); };
    auto waitForFrameAfter = [&](int before) { return bench.recordsFrameAfter(recorder, before); };
    // The portal's session and the first picture, then the first frame.
    ASSERT_TRUE(waitForFrameAfter(0))
        << ::testing::PrintToString(recorder.owner.messages()) << desktop->logs();
    const Rect area = recorder.engine->captureRect();
    const Rect expected
        = scenario.mode == kv::CaptureRequest::kArea ? scenario.area : Rect { 0, 0, 1280, 720 };
    EXPECT_EQ(area, expected);

    // Each step is held until the recording has a frame of it: between
    // steps the screen is still and makes no frame.
    std::vector<int> references { 0 };
    for (int step = 1; step < int(kvtest::patternSteps().size()); ++step) {
        const int before = framesSoFar();
        ASSERT_TRUE(client->show(step));
        ASSERT_TRUE(waitForFrameAfter(before)) << "no frame of step " << step << desktop->logs();
        references.push_back(before);
    }
    ASSERT_TRUE(recorder.stopAndWait());
    EXPECT_EQ(recorder.owner.saves(), std::vector<bool> { true });

    kv::glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "take.kvr"));
    // One frame per change: the compositor's pictures of a still screen add none.
    EXPECT_EQ(loaded.frames.size(), kvtest::patternSteps().size());
    for (size_t step = 0; step < references.size(); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        ASSERT_LT(size_t(references[step]), loaded.frames.size());
        const kv::rect_item* shown = loaded.frames[size_t(references[step])].get();
        auto picture = kvtest::composedPicture(loaded, shown->time + 1);
        ASSERT_TRUE(picture);
        EXPECT_EQ(differences(*picture, int(step), area), 0);
    }
    // sway draws the pointer into the picture; GNOME and KDE send it as
    // metadata, and GNOME has none here. No clicks, no keys.
    EXPECT_EQ(source->pointerKind(),
        scenario.desktop == Kind::Sway ? kv::ScreenCastSource::PointerKind::Embedded
                                       : kv::ScreenCastSource::PointerKind::Metadata);
    if (scenario.desktop != Kind::Kde) {
        EXPECT_TRUE(loaded.track.samples.empty()) << loaded.track.samples.size() << " samples";
    }
    EXPECT_TRUE(recorder.owner.messages().empty()) << ::testing::PrintToString(recorder.owner.messages());
}

INSTANTIATE_TEST_SUITE_P(Desktop, RecordingOnWayland,
    ::testing::Values(WaylandScenario { "FullScreen", kv::CaptureRequest::kFullScreen, {}, 0 },
        WaylandScenario { "Area", kv::CaptureRequest::kArea, { 90, 95, 700, 400 }, 0 },
        // The GDI role goes first and gives way to the screen cast at once.
        WaylandScenario { "AreaGdiFirst", kv::CaptureRequest::kArea, { 600, 0, 1280, 720 }, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// GNOME's compositor and portal.
INSTANTIATE_TEST_SUITE_P(Gnome, RecordingOnWayland,
    ::testing::Values(WaylandScenario { "FullScreen", kv::CaptureRequest::kFullScreen, {}, 0, Kind::Gnome },
        WaylandScenario { "Area", kv::CaptureRequest::kArea, { 90, 95, 700, 400 }, 0, Kind::Gnome }),
    [](const auto& info) { return std::string(info.param.name); });

// KDE's compositor and portal: a window's recording.
INSTANTIATE_TEST_SUITE_P(Kde, RecordingOnWayland,
    ::testing::Values(WaylandScenario { "Window", kv::CaptureRequest::kWindow, {}, 0, Kind::Kde }),
    [](const auto& info) { return std::string(info.param.name); });

// Records the bench's screen cast (a monitor, or on KDE its window) while
// the pointer stops at each of `stops`, where moveTo() puts it (a point of
// the screen): at each, once the stream shows the pointer at the matching
// point of `seen` (the stream's own coordinates), the client shows its next
// step, and the frame of that change samples the pointer. The project is
// loaded into `loaded`.
void recordPointerStops(WaylandBench& bench, int mode, const std::function<bool(kv::Point)>& moveTo,
    const std::vector<kv::Point>& stops, const std::vector<kv::Point>& seen, kv::glimpser& loaded)
{
    kvtest::HeadlessRecorder recorder(kv::screenCastCaptureServices(bench.source));
    recorder.engine->frameInterval = 100;
    kv::CaptureRequest request;
    request.mode = mode;
    request.projectName = "pointer";
    request.projectFolder = bench.dir.path().string();
    request.notifyWindow = recorder.window();
    // A window's recording is the whole of its stream.
    request.windowRect = [] { return std::optional<Rect>(Rect { 0, 0, INT32_MAX, INT32_MAX }); };
    ASSERT_TRUE(recorder.engine->start(request));
    const auto framesSoFar = [&] { return recorder.framesSoFar(); };
    const auto end = std::chrono::steady_clock::now() + 2min;
    while (framesSoFar() == 0 && std::chrono::steady_clock::now() < end)
        recorder.pump(10ms);
    ASSERT_GT(framesSoFar(), 0) << ::testing::PrintToString(recorder.owner.messages())
                                << bench.desktop->logs();
    auto watch = bench.source->openCursorSource();
    ASSERT_TRUE(watch) << "no pointer metadata" << bench.desktop->logs();
    for (size_t step = 0; step < stops.size(); ++step) {
        ASSERT_TRUE(moveTo(stops[step]));
        const auto until = std::chrono::steady_clock::now() + 2min;
        auto there = [&] {
            const auto now = watch->current();
            return now && now->position == seen[step];
        };
        // KWin sends the pointer's place with the window's next picture.
        auto nextDraw = std::chrono::steady_clock::now();
        while (!there() && std::chrono::steady_clock::now() < until) {
            recorder.pump(10ms);
            if (std::chrono::steady_clock::now() >= nextDraw) {
                bench.client->redraw();
                nextDraw = std::chrono::steady_clock::now() + 1s;
            }
        }
        const auto now = watch->current();
        ASSERT_TRUE(there()) << "the stream never showed the pointer at " << seen[step].x << ","
                             << seen[step].y << "; last at " << (now ? now->position.x : -1) << ","
                             << (now ? now->position.y : -1);
        const int before = framesSoFar();
        ASSERT_TRUE(bench.client->show(int(step) + 1));
        const auto frameUntil = std::chrono::steady_clock::now() + 2min;
        nextDraw = std::chrono::steady_clock::now() + 3s;
        while (framesSoFar() == before && std::chrono::steady_clock::now() < frameUntil) {
            recorder.pump(10ms);
            if (std::chrono::steady_clock::now() >= nextDraw) {
                bench.client->redraw();
                nextDraw = std::chrono::steady_clock::now() + 3s;
            }
        }
        ASSERT_GT(framesSoFar(), before) << bench.desktop->logs();
    }
    ASSERT_TRUE(recorder.stopAndWait());
    EXPECT_EQ(bench.source->pointerKind(), kv::ScreenCastSource::PointerKind::Metadata);
    ASSERT_TRUE(loaded.load(bench.dir / "pointer.kvr"));
}

// Whether the track holds a sample at each point. The compositor may send
// the pointer's picture with the stream's first buffer only, which the
// stream may miss while it links: the positions count either way (the arrow
// stands for a picture that never came).
void expectSamplesAt(const kv::glimpser& loaded, const std::vector<kv::Point>& points)
{
    for (const kv::Point& point : points)
        EXPECT_TRUE(std::any_of(loaded.track.samples.begin(), loaded.track.samples.end(),
            [&](const kv::mouse_item& s) { return s.x == point.x && s.y == point.y; }))
            << "no sample at " << point.x << "," << point.y;
}

// Whether the samples at the points show the pointer's picture that the
// desktop sent (its own, of 24 × 24 pixels with the hotspot at 4, 4), not
// the arrow of our own that stands for a picture that never came.
void expectTheDesktopsPointerAt(const kv::glimpser& loaded, const std::vector<kv::Point>& points)
{
    for (const kv::Point& point : points)
        for (const kv::mouse_item& s : loaded.track.samples) {
            if (s.x != point.x || s.y != point.y)
                continue;
            const kv::cursor_item& shape = loaded.track.cursors[s.cursor];
            EXPECT_TRUE(
                shape.bitmap && shape.bitmap->width() == 24 && shape.hotspot_x == 4 && shape.hotspot_y == 4)
                << "at " << point.x << "," << point.y
                << " the pointer is not the desktop's: " << (shape.bitmap ? shape.bitmap->width() : 0)
                << " wide, hotspot " << shape.hotspot_x << "," << shape.hotspot_y;
        }
}

// GNOME sends the pointer as metadata of the stream once a pointer exists
// (a remote desktop session of mutter's makes one and moves it): the
// recording's pointer track follows it.
TEST(PointerOnGnome, TheTrackFollowsThePointersMetadata)
{
    WaylandBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(false, Kind::Gnome));
    std::string why;
    auto pointer = kvtest::MutterPointer::start(bench.desktop->busAddress(), &why);
    ASSERT_TRUE(pointer) << why << bench.desktop->logs();
    ASSERT_TRUE(pointer->moveTo(200, 150));
    const std::vector<kv::Point> stops { { 900, 500 }, { 40, 600 } };
    kv::glimpser loaded;
    ASSERT_NO_FATAL_FAILURE(recordPointerStops(
        bench, kv::CaptureRequest::kFullScreen, [&](kv::Point p) { return pointer->moveTo(p.x, p.y); }, stops,
        stops, loaded));
    expectSamplesAt(loaded, stops);
}

// KDE sends the pointer of a window's recording relative to the window: the
// track holds it where it is on the recorded window, which KWin placed away
// from the screen's corner (the recording's coordinates are the window's).
// The window is large enough to show each step's change.
TEST(PointerOnKde, TheTrackFollowsTheWindowRelativeMetadata)
{
    WaylandBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(false, Kind::Kde, "800x450", true));
    const kvtest::WaylandDesktop::KwinWindow& window = bench.kdeWindow;
    ASSERT_GT(window.clientX, 0) << "KWin put the window in the corner";
    std::string why;
    auto input = kvtest::KwinFakeInput::connect(*bench.desktop, &why);
    ASSERT_TRUE(input) << why << bench.desktop->logs();
    ASSERT_TRUE(input->moveTo(window.clientX + 10, window.clientY + 10));
    const std::vector<kv::Point> seen { { 450, 300 }, { 25, 350 } };
    std::vector<kv::Point> stops;
    for (const kv::Point& p : seen)
        stops.push_back({ window.clientX + p.x, window.clientY + p.y });
    kv::glimpser loaded;
    ASSERT_NO_FATAL_FAILURE(recordPointerStops(
        bench, kv::CaptureRequest::kWindow, [&](kv::Point p) { return input->moveTo(p.x, p.y); }, stops, seen,
        loaded));
    EXPECT_EQ(loaded.capture_rect, (Rect { 0, 0, 800, 450 }));
    expectSamplesAt(loaded, seen);
    expectTheDesktopsPointerAt(loaded, seen);
}

// What the user is told when the shared screen goes away by itself.
const std::string kScreenGone
    = "The desktop stopped sharing the screen, so the recording ended. What was recorded until then is kept.";

// Ends every screen-cast stream of the desktop from outside: sway's portal
// backend closes the sessions the portal lists, and their streams go. It
// tells the portal nothing (it has no stop of its own to tell of), so the
// portal still holds the sessions: the shared screen went away as an output
// taken away or a portal backend that ends its casting does. The number
// closed.
int closeCastSessions(const std::string& busAddress)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), "desktop's stop");
    int closed = 0;
    std::function<void(const QString&)> walk = [&](const QString& path) {
        const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
            "org.freedesktop.portal.Desktop", path, "org.freedesktop.DBus.Introspectable", "Introspect"));
        const QString xml = reply.arguments().value(0).toString();
        static const QRegularExpression child(R"re(<node name="([^"]+)")re");
        for (auto it = child.globalMatch(xml); it.hasNext();)
            walk(path + "/" + it.next().captured(1));
        if (xml.contains("org.freedesktop.portal.Session")) {
            const QDBusMessage close
                = bus.call(QDBusMessage::createMethodCall("org.freedesktop.impl.portal.desktop.wlr", path,
                    "org.freedesktop.impl.portal.Session", "Close"));
            closed += close.type() == QDBusMessage::ReplyMessage;
        }
    };
    walk("/org/freedesktop/portal/desktop/session");
    QDBusConnection::disconnectFromBus("desktop's stop");
    return closed;
}

// The shared screen's stream goes while the portal's session stays: the
// recording ends with what was recorded, saved, and the user is told so
// plainly. (The desktop's own stop, which closes the session, ends it
// without a word.)
TEST(RecordingOnWaylandSharedScreenGone, EndsTheRecordingWithWhatItHasAndSaysSo)
{
    WaylandBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(false));
    const kvtest::TempDir& dir = bench.dir;
    kvtest::HeadlessRecorder recorder(kv::screenCastCaptureServices(bench.source));
    recorder.engine->frameInterval = 100;
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kFullScreen;
    request.projectName = "cut";
    request.projectFolder = dir.path().string();
    request.notifyWindow = recorder.window();
    ASSERT_TRUE(recorder.engine->start(request));
    const auto started = std::chrono::steady_clock::now() + 2min; // only against a hang
    while (!recorder.engine->started() && std::chrono::steady_clock::now() < started)
        recorder.pump(10ms);
    ASSERT_TRUE(recorder.engine->started()) << ::testing::PrintToString(recorder.owner.messages());
    // The first frame is taken at the first frame time after the start: the
    // desktop stops the sharing once there is something to keep.
    auto recorded = [&] { return recorder.framesSoFar() > 0; };
    while (!recorded() && std::chrono::steady_clock::now() < started)
        recorder.pump(10ms);
    ASSERT_TRUE(recorded()) << "no frame was taken";

    ASSERT_EQ(closeCastSessions(bench.desktop->busAddress()), 1) << bench.desktop->logs();
    // The backend tears its stream down at the next picture of the screen:
    // the client draws until then.
    const auto ended = std::chrono::steady_clock::now() + 2min; // only against a hang
    auto nextDraw = std::chrono::steady_clock::now();
    while (!recorder.done() && std::chrono::steady_clock::now() < ended) {
        if (std::chrono::steady_clock::now() >= nextDraw) {
            bench.client->redraw();
            nextDraw = std::chrono::steady_clock::now() + 1s;
        }
        recorder.pump(10ms);
    }
    ASSERT_TRUE(recorder.done()) << "the recording goes on after its screen went";
    EXPECT_EQ(recorder.owner.messages(), std::vector<std::string> { kScreenGone });
    EXPECT_EQ(recorder.owner.saves(), std::vector<bool> { true });
    kv::glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "cut.kvr"));
    EXPECT_GE(loaded.frames.size(), 1u);
}

// A tool of the desktop's PipeWire or its session manager (pw-metadata,
// wpctl) run to its end; its output, none when it failed.
std::optional<std::string> pipeWireTool(kvtest::WaylandDesktop& desktop, const std::filesystem::path& folder,
    const std::vector<std::string>& args)
{
    auto run
        = kvtest::LaunchedProgram::start(args, desktop.clientEnvironment(), folder / "pipewire-tool.log");
    if (!run || run->waitForExit(std::chrono::seconds(60)) != 0)
        return std::nullopt;
    return run->output();
}

// Another program's video source (a camera, a virtual camera) that appears
// while the screen is recorded, and becomes the session's default video
// source by its priority and then by the user's choice, leaves the recording
// on the screen the desktop shared: each of the client's steps is a frame of
// the client's picture, and there is no other frame. When the shared screen's
// stream then goes (the desktop's backend gone), the recording ends with what
// it had, and says so, rather than going on with the other source.
TEST(RecordingOnWaylandBesideAnotherSource, StaysOnTheSharedScreenWhenTheOtherBecomesTheDefault)
{
    WaylandBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(false));
    kvtest::WaylandDesktop& desktop = *bench.desktop;
    kvtest::HeadlessRecorder recorder(kv::screenCastCaptureServices(bench.source));
    recorder.engine->frameInterval = 100;
    std::string why;
    ASSERT_TRUE(bench.screenShows(0, &why)) << why << desktop.logs();
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kFullScreen;
    request.projectName = "beside";
    request.projectFolder = bench.dir.path().string();
    request.notifyWindow = recorder.window();
    ASSERT_TRUE(recorder.engine->start(request));
    ASSERT_TRUE(bench.recordsFrameAfter(recorder, 0))
        << ::testing::PrintToString(recorder.owner.messages()) << desktop.logs();

    constexpr uint32_t kCamera = 0x00FF00;
    kvtest::VideoSource camera(desktop.pipeWireSocket(), "kv-test-camera", 5000, kCamera);
    const uint32_t cameraNode = camera.node();
    ASSERT_NE(cameraNode, 0u) << desktop.logs();
    const auto isDefault = [&] {
        return pipeWireTool(
                   desktop, bench.dir.path(), { "pw-metadata", "-n", "default", "0", "default.video.source" })
                   .value_or("")
                   .find("kv-test-camera")
            != std::string::npos;
    };
    const auto end = std::chrono::steady_clock::now() + 2min; // only against a hang
    while (!isDefault() && std::chrono::steady_clock::now() < end)
        recorder.pump(50ms);
    ASSERT_TRUE(isDefault()) << "the session manager did not take the camera as its default"
                             << desktop.logs();
    // The user makes it the default too.
    ASSERT_TRUE(
        pipeWireTool(desktop, bench.dir.path(), { "wpctl", "set-default", std::to_string(cameraNode) }))
        << desktop.logs();

    std::vector<int> references { 0 };
    for (int step = 1; step < int(kvtest::patternSteps().size()); ++step) {
        const int before = recorder.framesSoFar();
        ASSERT_TRUE(bench.client->show(step));
        ASSERT_TRUE(bench.recordsFrameAfter(recorder, before))
            << "no frame of step " << step << ::testing::PrintToString(recorder.owner.messages())
            << desktop.logs();
        references.push_back(before);
    }
    // The shared screen's stream goes: the recording ends by itself.
    ASSERT_TRUE(desktop.killBackend()) << desktop.logs();
    const auto ended = std::chrono::steady_clock::now() + 2min; // only against a hang
    while (!recorder.done() && std::chrono::steady_clock::now() < ended)
        recorder.pump(10ms);
    ASSERT_TRUE(recorder.done()) << "the recording goes on without the shared screen";
    EXPECT_EQ(recorder.owner.messages(), std::vector<std::string> { kScreenGone });
    EXPECT_EQ(recorder.owner.saves(), std::vector<bool> { true });

    kv::glimpser loaded;
    ASSERT_TRUE(loaded.load(bench.dir / "beside.kvr"));
    EXPECT_EQ(loaded.frames.size(), kvtest::patternSteps().size());
    const Rect screen { 0, 0, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight };
    for (size_t step = 0; step < references.size(); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        ASSERT_LT(size_t(references[step]), loaded.frames.size());
        auto picture = kvtest::composedPicture(loaded, loaded.frames[size_t(references[step])]->time + 1);
        ASSERT_TRUE(picture);
        EXPECT_EQ(differences(*picture, int(step), screen), 0);
    }
}

// A client that draws on every frame the compositor offers (up to 30 a
// second here): the recording keeps its 10 frames per second (frame times
// are kept in steps of 100 ms), taking the newest picture at each frame time
// and dropping the rest.
TEST(RecordingOnWaylandFullMotion, KeepsTheFrameRate)
{
    WaylandBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(true));
    const kvtest::TempDir& dir = bench.dir;
    const auto& desktop = bench.desktop;
    kvtest::HeadlessRecorder recorder(kv::screenCastCaptureServices(bench.source));
    recorder.engine->frameInterval = 100;
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kArea;
    request.area = { 0, 0, 320, 200 };
    request.projectName = "motion";
    request.projectFolder = dir.path().string();
    request.notifyWindow = recorder.window();
    ASSERT_TRUE(recorder.engine->start(request));
    const auto end = std::chrono::steady_clock::now() + 120s;
    while (recorder.framesSoFar() < 12 && std::chrono::steady_clock::now() < end)
        recorder.pump(10ms);
    ASSERT_TRUE(recorder.stopAndWait());
    kv::glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "motion.kvr"));
    ASSERT_GE(loaded.frames.size(), 12u) << desktop->logs();
    for (size_t i = 1; i < loaded.frames.size(); ++i)
        EXPECT_GE(loaded.frames[i]->time - loaded.frames[i - 1]->time, 100u) << "frame " << i;
}

// Clicks GNOME's chooser, centred on the screen, once through: its monitor's
// row, then Share. A click before the chooser shows lands on what lies
// below, which ignores it. False when the pointer could not be moved.
// A wait against a hang for the opening of a screen cast: it is over once
// the opening has made no step for two minutes, while a slow desktop that
// still steps on gets its time; what it last did says where it stood.
class OpeningWatch {
public:
    explicit OpeningWatch(const kv::ScreenCastSource& source)
        : m_source(source)
    {
    }
    bool standsStill()
    {
        const auto now = std::chrono::steady_clock::now();
        const uint64_t steps = m_source.openingProgress().steps;
        if (steps != m_steps) {
            m_steps = steps;
            m_since = now;
        }
        return now - m_since > 2min;
    }
    std::string stage() const
    {
        return " (the opening's last step: " + m_source.openingProgress().stage + ")";
    }

private:
    const kv::ScreenCastSource& m_source;
    uint64_t m_steps = 0;
    std::chrono::steady_clock::time_point m_since = std::chrono::steady_clock::now();
};

bool answerGnomeChooser(kvtest::MutterPointer& pointer)
{
    const double cx = kvtest::WaylandDesktop::kWidth / 2.0, cy = kvtest::WaylandDesktop::kHeight / 2.0;
    return pointer.moveTo(cx - 40, cy + 25) && pointer.click() // the monitor's row
        && pointer.moveTo(cx + 212, cy - 128) && pointer.click(); // Share
}

// Without a stored choice, GNOME's portal asks which screen to share: the
// user's choice comes back as a restore token, and the next session with that
// token starts without asking. The chooser is centred on the screen; its
// monitor row and its Share button are clicked through mutter's own remote
// desktop pointer, again until the portal answers (a click before the
// chooser shows lands on the client, which ignores it).
TEST(ChooserOnGnome, TheUsersChoiceIsKeptAndReusedWithoutAsking)
{
    kvtest::ensureApplication();
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped(appServices);
    kvtest::TempDir dir;
    std::string why;
    auto desktop = kvtest::WaylandDesktop::startGnome(dir.path(), &why);
    ASSERT_TRUE(desktop) << "the GNOME test desktop did not start: " << why;
    auto client = kvtest::PatternClient::start(*desktop, KV_PATTERN_WINDOW_PROGRAM, dir.path(), &why, false);
    ASSERT_TRUE(client) << why << desktop->logs();
    auto pointer = kvtest::MutterPointer::start(desktop->busAddress(), &why);
    ASSERT_TRUE(pointer) << why << desktop->logs();

    const double cx = kvtest::WaylandDesktop::kWidth / 2.0, cy = kvtest::WaylandDesktop::kHeight / 2.0;
    const auto answered = [](std::future<QImage>& picture, std::chrono::milliseconds wait) {
        return picture.wait_for(wait) == std::future_status::ready;
    };
    auto first = std::make_shared<kv::ScreenCastSource>(desktop->busAddress());
    first->firstFrameTimeout = std::chrono::minutes(2);
    std::future<QImage> chosen = std::async(std::launch::async, [first] { return first->snapshot({}); });
    const auto cancel = [&](std::future<QImage>& picture) {
        while (!answered(picture, 1s)) {
            pointer->moveTo(cx - 210, cy - 128); // Cancel
            pointer->click();
        }
    };
    OpeningWatch watch(*first);
    while (!answered(chosen, 1s) && !watch.standsStill())
        if (!answerGnomeChooser(*pointer))
            break;
    if (!answered(chosen, 0ms)) {
        ADD_FAILURE() << "the chooser was never answered" << watch.stage() << desktop->logs();
        cancel(chosen);
        return;
    }
    EXPECT_FALSE(chosen.get().isNull()) << first->lastError();
    const std::optional<std::string> token = first->restoreToken(kv::PortalScreenCast::kMonitor);
    ASSERT_TRUE(token && !token->empty()) << "the portal gave no token for the user's choice";

    // The token alone answers now: nothing is clicked. Should the chooser
    // show after all, Cancel ends the wait and the test fails.
    auto again = std::make_shared<kv::ScreenCastSource>(desktop->busAddress());
    again->firstFrameTimeout = std::chrono::minutes(2);
    std::future<QImage> reused
        = std::async(std::launch::async, [again, t = *token] { return again->snapshot(t); });
    OpeningWatch watchAgain(*again);
    while (!answered(reused, 1s) && !watchAgain.standsStill()) { }
    if (!answered(reused, 0ms)) {
        ADD_FAILURE() << "the portal asked again despite the token" << watchAgain.stage();
        cancel(reused);
        return;
    }
    EXPECT_FALSE(reused.get().isNull()) << again->lastError();
}

// KDE's portal asks which window to share, with live pictures of the
// windows; the choice kept ("allow restoring") comes back as a restore
// token, and the next session of a window with that token starts without
// asking. The chooser is centred on the screen: its first window's tile and
// its Share button are clicked through KWin's fake input until the portal
// answers (a click before the chooser shows lands on the client, which
// ignores it).
TEST(ChooserOnKde, TheUsersChoiceOfAWindowIsKeptAndReusedWithoutAsking)
{
    kvtest::ensureApplication();
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped(appServices);
    kvtest::TempDir dir;
    std::string why;
    auto desktop = kvtest::WaylandDesktop::startKde(
        dir.path(), &why, true, false, std::filesystem::path(KV_SOURCE_DIR) / ".deps/kde-chooser");
    ASSERT_TRUE(desktop) << "the KDE test desktop did not start: " << why;
    auto client = kvtest::PatternClient::start(
        *desktop, KV_PATTERN_WINDOW_PROGRAM, dir.path(), &why, false, false, "600x400");
    ASSERT_TRUE(client) << why << desktop->logs();
    auto input = kvtest::KwinFakeInput::connect(*desktop, &why);
    ASSERT_TRUE(input) << why << desktop->logs();

    // The window's first picture: the grabber of a window session opens
    // with it.
    const auto open = [](std::shared_ptr<kv::ScreenCastSource> source) {
        return std::async(std::launch::async, [source] { return source->openGrabber().grabber != nullptr; });
    };
    const auto answered = [](std::future<bool>& opened, std::chrono::milliseconds wait) {
        return opened.wait_for(wait) == std::future_status::ready;
    };
    auto first = std::make_shared<kv::ScreenCastSource>(desktop->busAddress());
    first->firstFrameTimeout = std::chrono::minutes(2);
    first->choose(kv::PortalScreenCast::kWindow, {});
    std::future<bool> chosen = open(first);
    // A click on a tile toggles its choice: the tile is clicked once, when
    // the chooser shows, then Share until the portal answers.
    const std::string programClass = std::filesystem::path(KV_PATTERN_WINDOW_PROGRAM).filename().string();
    const auto end = std::chrono::steady_clock::now() + 2min; // only against a hang
    bool shown = false;
    while (!shown && !answered(chosen, 100ms) && std::chrono::steady_clock::now() < end)
        for (const auto& window : desktop->kwinWindows())
            shown = shown || window.resourceClass != programClass;
    ASSERT_TRUE(shown) << "the chooser did not show" << desktop->logs();
    // KWin drops a window's picture when the stream has no free buffer and
    // sends again only when the window draws: the client paints the same
    // picture again every few seconds until the first frame has come.
    auto nextDraw = std::chrono::steady_clock::now() + 3s;
    const auto redrawNow = [&] {
        if (std::chrono::steady_clock::now() < nextDraw)
            return;
        client->redraw();
        nextDraw = std::chrono::steady_clock::now() + 3s;
    };
    ASSERT_TRUE(input->moveTo(526, 300) && input->click()); // the program's window's tile
    OpeningWatch watch(*first);
    while (!answered(chosen, 1s) && !watch.standsStill()) {
        if (!input->moveTo(516, 601) || !input->click()) // Share
            break;
        redrawNow();
    }
    ASSERT_TRUE(answered(chosen, 0ms))
        << "the chooser was never answered" << watch.stage() << desktop->logs();
    EXPECT_TRUE(chosen.get()) << first->lastError() << desktop->logs();
    const std::optional<std::string> token = first->restoreToken(kv::PortalScreenCast::kWindow);
    ASSERT_TRUE(token && !token->empty()) << "the portal gave no token for the user's choice";
    EXPECT_FALSE(first->restoreToken(kv::PortalScreenCast::kMonitor))
        << "a window's token kept for the screen";

    // The token alone answers now: nothing is clicked.
    auto again = std::make_shared<kv::ScreenCastSource>(desktop->busAddress());
    again->firstFrameTimeout = std::chrono::minutes(2);
    again->choose(kv::PortalScreenCast::kWindow, *token);
    std::future<bool> reused = open(again);
    OpeningWatch watchAgain(*again);
    while (!answered(reused, 1s) && !watchAgain.standsStill())
        redrawNow();
    ASSERT_TRUE(answered(reused, 0ms))
        << "the portal asked again despite the token" << watchAgain.stage() << desktop->logs();
    EXPECT_TRUE(reused.get()) << again->lastError() << desktop->logs();
}

// A recording of GNOME's desktop whose chooser shows (no token): started,
// and true once the portal's backend holds the chooser's question open.
bool startUntilTheChooserAsks(kvtest::HeadlessRecorder& recorder, kvtest::WaylandDesktop& desktop,
    const std::filesystem::path& folder, const std::string& name)
{
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kFullScreen;
    request.projectName = name;
    request.projectFolder = folder.string();
    request.notifyWindow = recorder.window();
    recorder.engine->abandon = true; // given up, as the frame does
    if (!recorder.engine->start(request))
        return false;
    const auto end = std::chrono::steady_clock::now() + 2min; // only against a hang
    while (desktop.backendRequests() == 0 && std::chrono::steady_clock::now() < end)
        recorder.pump(50ms);
    return desktop.backendRequests() > 0;
}

// A stop while GNOME's chooser asks what to share ends the recording at
// once and leaves the desktop's portal working: the question stays until
// the user answers it (closing it under the chooser takes GNOME's portal
// backend down), and the next recordings start at once, twice in a row,
// while the old questions are still open (each session is closed once its
// question is answered: see PortalScreenCastReplies). The times are printed: the stop's, and the next
// recording's start beside one on a desktop with no question open.
TEST(ChooserOnGnome, AStopWhileItAsksLeavesThePortalWorkingForTheNextRecordings)
{
    WaylandBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(true, Kind::Gnome));
    kvtest::WaylandDesktop& desktop = *bench.desktop;
    std::string why;
    auto pointer = kvtest::MutterPointer::start(desktop.busAddress(), &why);
    ASSERT_TRUE(pointer) << why << desktop.logs();
    using Clock = std::chrono::steady_clock;
    const auto ms
        = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    // A recording with the seeded token: the time to its first picture.
    const auto recordOnce = [&](const std::string& name) -> std::optional<Clock::duration> {
        kvtest::HeadlessRecorder recorder(kv::screenCastCaptureServices(bench.source));
        kv::CaptureRequest request;
        request.mode = kv::CaptureRequest::kFullScreen;
        request.projectName = name;
        request.projectFolder = bench.dir.path().string();
        request.notifyWindow = recorder.window();
        const auto started = Clock::now();
        if (!recorder.engine->start(request))
            return std::nullopt;
        const auto end = started + 2min; // only against a hang
        while (!recorder.engine->started() && !recorder.done() && Clock::now() < end)
            recorder.pump(5ms);
        const auto took = Clock::now() - started;
        EXPECT_TRUE(recorder.engine->started()) << ::testing::PrintToString(recorder.owner.messages())
                                                << bench.source->lastError() << desktop.logs();
        if (!recorder.engine->started())
            return std::nullopt;
        while (recorder.framesSoFar() == 0 && Clock::now() < end)
            recorder.pump(10ms);
        EXPECT_TRUE(recorder.stopAndWait());
        EXPECT_TRUE(recorder.owner.messages().empty()) << ::testing::PrintToString(recorder.owner.messages());
        kv::glimpser loaded;
        EXPECT_TRUE(loaded.load(bench.dir / (name + ".kvr")));
        EXPECT_GE(loaded.frames.size(), 1u);
        return took;
    };
    const std::optional<Clock::duration> plain = recordOnce("plain");
    ASSERT_TRUE(plain);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        auto asked = std::make_shared<kv::ScreenCastSource>(desktop.busAddress());
        asked->firstFrameTimeout = 2min;
        kvtest::HeadlessRecorder given(kv::screenCastCaptureServices(asked));
        const int questions = desktop.backendRequests();
        ASSERT_TRUE(startUntilTheChooserAsks(given, desktop, bench.dir.path(), "asked"))
            << "the chooser did not ask" << desktop.logs();
        const auto stopped = Clock::now();
        given.engine->stop(0ms);
        while (!given.done() && Clock::now() < stopped + 1min)
            given.pump(5ms);
        const auto stopTook = Clock::now() - stopped;
        EXPECT_TRUE(given.done());
        // The desktop's own waits last 10 s and more; a stop takes
        // milliseconds (printed below). The sanitizers slow the engine's
        // thread many times over, on a busy machine past a second.
        constexpr auto kStopLimit = 5s;
        EXPECT_LT(stopTook, kStopLimit) << "the stop waited for the desktop";
        EXPECT_TRUE(given.owner.messages().empty()) << ::testing::PrintToString(given.owner.messages());
        EXPECT_FALSE(std::filesystem::exists(bench.dir / "asked.kvr"));
        given.pump(200ms);
        EXPECT_TRUE(desktop.backendRuns()) << "the portal's backend went down" << desktop.logs();
        EXPECT_EQ(desktop.backendRequests(), questions + 1) << "the question was closed under the chooser";

        const std::optional<Clock::duration> next = recordOnce("next" + std::to_string(round));
        ASSERT_TRUE(next);
        std::printf(
            "[ measured ] round %d: stop %lld ms; next recording's first picture %lld ms (%lld ms with "
            "no question open)\n",
            round, (long long)ms(stopTook), (long long)ms(*next), (long long)ms(*plain));
    }

    EXPECT_TRUE(desktop.backendRuns()) << desktop.logs();
}

// Cancel in the desktop's chooser is the user's choice: the recording ends
// without a frame, declined, and nothing is reported as a failure. GNOME's
// chooser is answered with Escape, its key for Cancel, again until the
// recording ends (a key before the chooser shows goes to the client, which
// ignores it); KDE's with Escape too. The client stands still: a headless
// mutter without GNOME Shell leaves the chooser, which has no parent window,
// under a full-screen window that keeps drawing.
TEST(ChooserOnGnome, ACancelInTheChooserDeclinesWithoutAFailure)
{
    WaylandBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(false, Kind::Gnome));
    kvtest::WaylandDesktop& desktop = *bench.desktop;
    std::string why;
    auto pointer = kvtest::MutterPointer::start(desktop.busAddress(), &why);
    ASSERT_TRUE(pointer) << why << desktop.logs();
    auto asked = std::make_shared<kv::ScreenCastSource>(desktop.busAddress());
    kvtest::HeadlessRecorder recorder(kv::screenCastCaptureServices(asked));
    ASSERT_TRUE(startUntilTheChooserAsks(recorder, desktop, bench.dir.path(), "cancelled")) << desktop.logs();
    constexpr unsigned kEscape = 0xff1b; // X keysym
    const auto end = std::chrono::steady_clock::now() + 2min; // only against a hang
    while (!recorder.done() && std::chrono::steady_clock::now() < end) {
        pointer->key(kEscape);
        recorder.pump(500ms);
    }
    ASSERT_TRUE(recorder.done()) << pointer->lastError() << desktop.logs();
    EXPECT_TRUE(recorder.engine->declined()) << asked->lastError();
    EXPECT_TRUE(recorder.owner.messages().empty()) << ::testing::PrintToString(recorder.owner.messages());
    EXPECT_TRUE(desktop.backendRuns()) << desktop.logs();
}

TEST(ChooserOnKde, ACancelInTheChooserDeclinesWithoutAFailure)
{
    kvtest::ensureApplication();
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped(appServices);
    kvtest::TempDir dir;
    std::string why;
    auto desktop = kvtest::WaylandDesktop::startKde(
        dir.path(), &why, true, false, std::filesystem::path(KV_SOURCE_DIR) / ".deps/kde-chooser");
    ASSERT_TRUE(desktop) << "the KDE test desktop did not start: " << why;
    auto client = kvtest::PatternClient::start(
        *desktop, KV_PATTERN_WINDOW_PROGRAM, dir.path(), &why, false, false, "600x400");
    ASSERT_TRUE(client) << why << desktop->logs();
    auto input = kvtest::KwinFakeInput::connect(*desktop, &why);
    ASSERT_TRUE(input) << why << desktop->logs();
    auto asked = std::make_shared<kv::ScreenCastSource>(desktop->busAddress());
    asked->choose(kv::PortalScreenCast::kWindow, {});
    kvtest::HeadlessRecorder recorder(kv::screenCastCaptureServices(asked));
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kWindow;
    request.windowRect = [] { return std::optional<Rect>(Rect { 0, 0, INT32_MAX, INT32_MAX }); };
    request.projectName = "cancelled";
    request.projectFolder = dir.path().string();
    request.notifyWindow = recorder.window();
    ASSERT_TRUE(recorder.engine->start(request));
    // The chooser is a window of its own, with the keyboard.
    const std::string programClass = std::filesystem::path(KV_PATTERN_WINDOW_PROGRAM).filename().string();
    const auto end = std::chrono::steady_clock::now() + 2min; // only against a hang
    bool shown = false;
    while (!shown && !recorder.done() && std::chrono::steady_clock::now() < end) {
        for (const auto& window : desktop->kwinWindows())
            shown = shown || window.resourceClass != programClass;
        recorder.pump(100ms);
    }
    ASSERT_TRUE(shown) << "the chooser did not show" << desktop->logs();
    while (!recorder.done() && std::chrono::steady_clock::now() < end) {
        input->press(kvtest::KwinFakeInput::kEscape);
        recorder.pump(500ms);
    }
    ASSERT_TRUE(recorder.done());
    EXPECT_TRUE(recorder.engine->declined()) << asked->lastError() << desktop->logs();
    EXPECT_TRUE(recorder.owner.messages().empty()) << ::testing::PrintToString(recorder.owner.messages());
}

// A desktop's portal backend that went down (a crash) is started again by
// the bus at the portal's next call, and refuses until it has reached its
// compositor: the session is asked for once more, and the first recording
// after the crash opens. A backend that has not yet learnt the monitors from
// its compositor cannot match the stored choice to one and asks the user
// instead (seen on a busy machine): the user answers it.
TEST(ChooserOnGnome, AfterThePortalsBackendWentDownTheNextSessionOpens)
{
    WaylandBench bench;
    ASSERT_NO_FATAL_FAILURE(bench.start(true, Kind::Gnome));
    kvtest::WaylandDesktop& desktop = *bench.desktop;
    std::string why;
    auto pointer = kvtest::MutterPointer::start(desktop.busAddress(), &why);
    ASSERT_TRUE(pointer) << why << desktop.logs();
    {
        ASSERT_TRUE(desktop.killBackend());
        auto source = std::make_shared<kv::ScreenCastSource>(desktop.busAddress());
        source->firstFrameTimeout = 2min;
        std::future<QImage> picture
            = std::async(std::launch::async, [source] { return source->snapshot(kSeededToken); });
        const auto askedAt = std::chrono::steady_clock::now();
        auto nextAnswer = askedAt + 20s;
        bool answered = false;
        while (picture.wait_for(10ms) != std::future_status::ready) {
            QCoreApplication::processEvents();
            if (std::chrono::steady_clock::now() >= nextAnswer) {
                answered = answerGnomeChooser(*pointer) || answered;
                nextAnswer = std::chrono::steady_clock::now() + 1s;
            }
        }
        if (answered)
            std::printf("[ measured ] no session after 20 s: the chooser's places were clicked\n");
        EXPECT_FALSE(picture.get().isNull()) << source->lastError() << desktop.logs();
    }
}

} // namespace

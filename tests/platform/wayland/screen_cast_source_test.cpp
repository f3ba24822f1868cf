// The screen cast on a private headless Wayland desktop (sway, PipeWire and
// the desktop portal; support/wayland/wayland_desktop.h). A native Wayland
// client shows known pictures; the grabber must read exactly those.
#include "platform/wayland/screen_cast_source.h"

#include "platform/wayland/pipewire_stream.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/wayland/pattern_client.h"
#include "support/wayland/pattern_steps.h"
#include "support/wayland/wayland_desktop.h"

#include <QCoreApplication>

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

using kv::PortalScreenCast;
using kv::Rect;

// The wait for a session's first picture only guards against a hang: on a
// busy machine the portal's link to a new stream can take long.
constexpr std::chrono::milliseconds kFirstFrameLimit = std::chrono::minutes(2);

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "kv_platform_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Pixels of the grab that differ from the pattern step's picture at area.
int differences(const kv::PixelBuffer& grab, int step, const Rect& area)
{
    const QImage want
        = kvtest::patternPicture(step, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight);
    int wrong = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if ((grab.pixel(x, y) & 0xFFFFFF) != (want.pixel(area.left + x, area.top + y) & 0xFFFFFF))
                ++wrong;
    return wrong;
}

// Grabs the screen at each new picture until one shows the pattern step.
// The portal drops a picture when the stream has no free buffer (its log
// says "out of buffers") and sends again only when something is drawn: while
// no picture of the step came, the client paints it again every few seconds.
bool waitForStep(kv::ScreenGrabber& grabber, kvtest::PatternClient& client, int step)
{
    const Rect screen { 0, 0, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight };
    auto picture = grabber.createBuffer(screen.size());
    const auto start = std::chrono::steady_clock::now();
    auto nextDraw = start + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < start + std::chrono::minutes(2)) {
        if (!grabber.drawnSince(screen).isEmpty() && grabber.grab(screen, *picture)
            && differences(*picture, step, screen) == 0)
            return true;
        if (std::chrono::steady_clock::now() >= nextDraw) {
            client.redraw();
            nextDraw = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Runs open (which opens a portal session) while the client keeps drawing:
// the backend may still be closing an earlier cast and hand the new session
// that one's stream, which sends again only when something is drawn.
template <class Open> void whileDrawing(kvtest::PatternClient& client, Open open)
{
    std::atomic<bool> opening { true };
    std::thread opener([&] {
        open();
        opening = false;
    });
    const int last = int(kvtest::patternSteps().size()) - 1;
    for (int step = 0; opening; step = step == last ? 0 : last)
        client.show(step);
    opener.join();
}

class ScreenCastOnWayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        std::string why;
        desktop = kvtest::WaylandDesktop::start(dir.path(), KV_SHM_CAST_PRELOAD, &why);
        ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
        client = kvtest::PatternClient::start(*desktop, KV_PATTERN_WINDOW_PROGRAM, dir.path(), &why);
        ASSERT_TRUE(client) << why << desktop->logs();
    }

    kvtest::TempDir dir;
    std::unique_ptr<kvtest::WaylandDesktop> desktop;
    std::unique_ptr<kvtest::PatternClient> client;
};

TEST_F(ScreenCastOnWayland, GrabsTheClientsPicturesAsTheyChange)
{
    kv::ScreenCastSource source(desktop->busAddress());
    source.firstFrameTimeout = kFirstFrameLimit;
    source.choose(PortalScreenCast::kMonitor, {});
    kv::GrabberOpenResult opened = source.openGrabber();
    ASSERT_TRUE(opened.grabber) << opened.error << desktop->logs();
    kv::ScreenGrabber& grabber = *opened.grabber;
    EXPECT_EQ(grabber.format().size, (kv::Size { 1280, 720 }));
    EXPECT_EQ(grabber.format().bitsPerPixel, 32);

    // This desktop draws the pointer into the picture (and has none): no
    // pointer source, and the caller learns why.
    EXPECT_EQ(source.pointerKind(), kv::ScreenCastSource::PointerKind::Embedded);
    EXPECT_EQ(source.openCursorSource(), nullptr);

    const Rect screen { 0, 0, 1280, 720 };
    const Rect area { 90, 95, 700, 400 };
    auto part = grabber.createBuffer(area.size());
    EXPECT_EQ(grabber.drawnSince(screen), screen) << "the first call answers the whole area";
    for (int step = 1; step < int(kvtest::patternSteps().size()); ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(client->show(step));
        // The picture of the step arrives; the grab of the whole screen and
        // of an area are exactly the pattern.
        ASSERT_TRUE(waitForStep(grabber, *client, step))
            << "the cast never showed the step" << desktop->logs();
        ASSERT_TRUE(grabber.grab(area, *part));
        EXPECT_EQ(differences(*part, step, area), 0);
    }
    // Nothing drawn: nothing new arrives.
    grabber.drawnSince(screen);
    EXPECT_TRUE(grabber.drawnSince(screen).isEmpty());

    // The portal's token for this choice opens the next session of the
    // same kind (the one the program keeps in its profile).
    const std::string token = source.restoreToken(PortalScreenCast::kMonitor).value_or("");
    EXPECT_TRUE(PortalScreenCast::isRestoreToken(token)) << token;
    EXPECT_FALSE(source.restoreToken(PortalScreenCast::kWindow));
    EXPECT_TRUE(source.lastError().empty());
    opened.grabber.reset();
    kv::ScreenCastSource again(desktop->busAddress());
    again.firstFrameTimeout = kFirstFrameLimit;
    again.choose(PortalScreenCast::kMonitor, token);
    // The backend may still be closing the first cast and hand the new
    // session that one's stream, which sends again only when something is
    // drawn: the client draws until the session has its first picture.
    kv::GrabberOpenResult reopened;
    whileDrawing(*client, [&] { reopened = again.openGrabber(); });
    const int last = int(kvtest::patternSteps().size()) - 1;
    ASSERT_TRUE(reopened.grabber) << reopened.error << desktop->logs();
    client->show(last);
    ASSERT_TRUE(waitForStep(*reopened.grabber, *client, last));
}

// Pixels of a picture of the whole screen that differ from the pattern step.
int pictureDifferences(const QImage& picture, int step)
{
    return kvtest::patternPictureDifferences(
        picture, step, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight);
}

// The area tool's picture of the screen, and the recording that follows it
// in the same portal session.
TEST_F(ScreenCastOnWayland, SnapshotShowsTheScreenAndTheRecordingGoesOnInItsSession)
{
    kv::ScreenCastSource source(desktop->busAddress());
    source.firstFrameTimeout = kFirstFrameLimit;
    ASSERT_TRUE(client->show(2));
    // The portal sends its first picture when the stream has linked, and
    // then only when something is drawn: the client paints its step again
    // every few seconds meanwhile. The compositor shows the step a moment
    // after the client painted it (on a busy machine later): the session's
    // newest picture is looked at again until it shows it.
    std::future<QImage> first = std::async(std::launch::async, [&] { return source.snapshot({}); });
    while (first.wait_for(std::chrono::seconds(3)) != std::future_status::ready)
        client->redraw();
    QImage picture = first.get();
    ASSERT_FALSE(picture.isNull()) << source.lastError() << desktop->logs();
    const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pictureDifferences(picture, 2) != 0 && std::chrono::steady_clock::now() < shown) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        picture = source.snapshot({});
    }
    EXPECT_EQ(pictureDifferences(picture, 2), 0);
    EXPECT_EQ(source.sessionsStarted(), 1);
    EXPECT_TRUE(
        PortalScreenCast::isRestoreToken(source.restoreToken(PortalScreenCast::kMonitor).value_or("")));

    // Another look after a change shows the change, without asking again.
    ASSERT_TRUE(client->show(4));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    QImage again = source.snapshot({});
    while (pictureDifferences(again, 4) != 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        again = source.snapshot({});
    }
    EXPECT_EQ(pictureDifferences(again, 4), 0);

    // A window's recording does not take the screen's session: it asks the
    // portal anew (which refuses windows here), and the kept session closes.
    source.choose(PortalScreenCast::kWindow, {});
    EXPECT_FALSE(source.openGrabber().grabber);
    EXPECT_EQ(source.sessionsStarted(), 2);

    // A monitor's recording takes the session of the last snapshot over.
    QImage third;
    whileDrawing(*client, [&] { third = source.snapshot({}); });
    ASSERT_FALSE(third.isNull()) << source.lastError() << desktop->logs();
    EXPECT_EQ(source.sessionsStarted(), 3);
    source.choose(PortalScreenCast::kMonitor, {});
    kv::GrabberOpenResult opened = source.openGrabber();
    ASSERT_TRUE(opened.grabber) << opened.error << desktop->logs();
    EXPECT_EQ(source.sessionsStarted(), 3);
    ASSERT_TRUE(client->show(1));
    EXPECT_TRUE(waitForStep(*opened.grabber, *client, 1)) << desktop->logs();
}

TEST_F(ScreenCastOnWayland, RefusesWhatThePortalDoesNotOffer)
{
    const PortalScreenCast::Offer offer = PortalScreenCast::query(desktop->busAddress());
    ASSERT_TRUE(offer.available) << offer.error;
    EXPECT_GE(offer.version, 4u);
    EXPECT_EQ(offer.sourceTypes & PortalScreenCast::kMonitor, PortalScreenCast::kMonitor);
    EXPECT_EQ(PortalScreenCast::cursorModeFor(offer.cursorModes), uint32_t(PortalScreenCast::kEmbedded));

    struct Case {
        const char* name;
        std::string bus;
        PortalScreenCast::SourceType type;
        const char* error;
    };
    const Case cases[] = {
        // This portal offers monitors only.
        { "window", desktop->busAddress(), PortalScreenCast::kWindow, "cannot record single windows" },
        { "no bus", "unix:path=" + (dir / "no-bus").string(), PortalScreenCast::kMonitor, "no session bus" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::ScreenCastSource source(c.bus);
        source.choose(c.type, {});
        kv::GrabberOpenResult opened = source.openGrabber();
        EXPECT_FALSE(opened.grabber);
        EXPECT_NE(opened.error.find(c.error), std::string::npos) << opened.error;
        EXPECT_NE(source.lastError().find(c.error), std::string::npos) << source.lastError();
        if (c.type == PortalScreenCast::kMonitor) {
            EXPECT_TRUE(source.snapshot({}).isNull());
            EXPECT_NE(source.lastError().find(c.error), std::string::npos) << source.lastError();
        }
    }
    EXPECT_FALSE(PortalScreenCast::query("unix:path=" + (dir / "no-bus").string()).available);
}

} // namespace

// The screen cast on a private headless Wayland desktop (sway, PipeWire and
// the desktop portal; support/wayland/wayland_desktop.h). A native Wayland
// client shows known pictures; the grabber must read exactly those.
#include "platform/wayland/screen_cast_source.h"

#include "platform/wayland/pipewire_stream.h"
#include "support/temp_dir.h"
#include "support/wayland/pattern_client.h"
#include "support/wayland/pattern_steps.h"
#include "support/wayland/wayland_desktop.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

using kv::PortalScreenCast;
using kv::Rect;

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
bool waitForStep(kv::ScreenGrabber& grabber, int step)
{
    const Rect screen { 0, 0, kvtest::WaylandDesktop::kWidth, kvtest::WaylandDesktop::kHeight };
    auto picture = grabber.createBuffer(screen.size());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (!grabber.drawnSince(screen).isEmpty() && grabber.grab(screen, *picture)
            && differences(*picture, step, screen) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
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
        ASSERT_TRUE(waitForStep(grabber, step)) << "the cast never showed the step" << desktop->logs();
        ASSERT_TRUE(grabber.grab(area, *part));
        EXPECT_EQ(differences(*part, step, area), 0);
    }
    // Nothing drawn: nothing new arrives.
    grabber.drawnSince(screen);
    EXPECT_TRUE(grabber.drawnSince(screen).isEmpty());

    // The portal's token for this choice opens the next session of the
    // same kind (the one the program keeps in its profile).
    const std::string token = source.restoreToken();
    EXPECT_FALSE(token.empty());
    EXPECT_TRUE(source.lastError().empty());
    opened.grabber.reset();
    kv::ScreenCastSource again(desktop->busAddress());
    again.choose(PortalScreenCast::kMonitor, token);
    // The backend may still be closing the first cast and hand the new
    // session that one's stream, which sends again only when something is
    // drawn: the client draws until the session has its first picture.
    std::atomic<bool> opening { true };
    kv::GrabberOpenResult reopened;
    std::thread open([&] {
        reopened = again.openGrabber();
        opening = false;
    });
    const int last = int(kvtest::patternSteps().size()) - 1;
    for (int step = 0; opening; step = step == last ? 0 : last)
        client->show(step);
    open.join();
    ASSERT_TRUE(reopened.grabber) << reopened.error << desktop->logs();
    client->show(last);
    ASSERT_TRUE(waitForStep(*reopened.grabber, last));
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
    }
    EXPECT_FALSE(PortalScreenCast::query("unix:path=" + (dir / "no-bus").string()).available);
}

} // namespace

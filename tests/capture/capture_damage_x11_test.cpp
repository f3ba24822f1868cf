// Recording a private X screen with and without the server's damage reports
// gives the same frames: two engines take their steps in turn on the same
// screen while a client draws a script of changes and still periods; one
// skips the frames with nothing drawn and compares only where something was,
// the other grabs and compares every whole frame. The first must read the
// screen only when something was drawn in the area.
#include "capture/capture_engine.h"

#include "capture_fakes.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <vector>

// X headers last: their macros clash with the headers above.
#include "x_drawing_client.h"

namespace {

using kv::Rect;

// The real grabber, counting its reads.
class CountingGrabber : public kv::ScreenGrabber {
public:
    CountingGrabber(std::unique_ptr<kv::ScreenGrabber> inner, int* grabs)
        : m_inner(std::move(inner))
        , m_grabs(grabs)
    {
    }
    const kv::ScreenFormat& format() const override { return m_inner->format(); }
    kv::RowOrder rowOrder() const override { return m_inner->rowOrder(); }
    std::unique_ptr<kv::PixelBuffer> createBuffer(kv::Size size) override
    {
        return m_inner->createBuffer(size);
    }
    kv::GrabResult grab(const Rect& area, kv::PixelBuffer& out) override
    {
        ++*m_grabs;
        return m_inner->grab(area, out);
    }
    Rect drawnSince(const Rect& area) override { return m_inner->drawnSince(area); }

private:
    std::unique_ptr<kv::ScreenGrabber> m_inner;
    int* m_grabs;
};

struct Recorder {
    kvtest::TempDir dir;
    kvtest::FakeCaptureClock clock;
    kvtest::RecordingOwnerLog owner;
    kv::glimpser doc;
    int grabs = 0;
    std::unique_ptr<kv::CaptureEngine> engine;

    Recorder(const std::string& display, bool skip)
    {
        kv::CaptureServices services;
        services.openGdiGrabber = [this, display]() -> kv::GrabberOpenResult {
            kv::GrabberOpenResult r = kv::openX11ImageGrabber(display);
            if (r.grabber)
                r.grabber = std::make_unique<CountingGrabber>(std::move(r.grabber), &grabs);
            return r;
        };
        services.openDxGrabber = [this, display]() -> kv::GrabberOpenResult {
            kv::GrabberOpenResult r = kv::openX11ShmGrabber(display);
            if (r.grabber)
                r.grabber = std::make_unique<CountingGrabber>(std::move(r.grabber), &grabs);
            return r;
        };
        services.openCursorSource = nullptr;
        services.clock = &clock;
        services.hookLibrary.clear();
        services.makeSoundRecorder = nullptr;
        doc.SetCaptureOutputPaths("movie", dir.path().string());
        engine = std::make_unique<kv::CaptureEngine>(doc, owner, services);
        engine->pacing = false;
        engine->skipUndrawnFrames = skip;
    }

    void step()
    {
        ASSERT_TRUE(engine->screen_shot_dx_step_one());
        engine->screen_shot_dx_step_two();
        engine->screen_shot_dx_step_three();
    }

    // Ends the recording and reads the saved project back.
    std::unique_ptr<kv::glimpser> finish()
    {
        engine->close_shot();
        auto loaded = std::make_unique<kv::glimpser>();
        EXPECT_TRUE(loaded->load(dir.path() / "movie.kvr"));
        return loaded;
    }
};

struct Setup {
    const char* name;
    int captureType; // 0 MIT-SHM, 1 XGetImage, 3 MIT-SHM comparing half-size pictures
};

class DamageOnX : public ::testing::TestWithParam<Setup> { };

TEST_P(DamageOnX, SkippedStillFramesLeaveTheRecordingAsItWouldBe)
{
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped(appServices);
    auto server = kvtest::XvfbServer::start("640x480x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    kvtest::DrawingClient client(server->displayName());
    ASSERT_TRUE(client.ok());
    client.fill({ 0, 0, 640, 480 }, 0x202020);

    const Rect area { 40, 30, 600, 450 };
    Recorder skipping(server->displayName(), true), grabbing(server->displayName(), false);
    for (Recorder* r : { &skipping, &grabbing }) {
        const int result = GetParam().captureType == 1
            ? r->engine->init_shot_gdi(0, area)
            : r->engine->init_shot_dx(0, area, GetParam().captureType == 3 ? 2 : 0);
        ASSERT_EQ(result, kv::CAPTURE_OK);
    }
    const bool shm = skipping.engine->grabMode() == 0;
    if (GetParam().captureType != 1 && !shm)
        GTEST_SKIP() << "the server cannot attach our shared memory";

    // Each step: what the client draws before the frame (none: a still
    // frame), and whether the skipping side must read the screen.
    struct Step {
        std::vector<Rect> rects;
        uint32_t colour;
        bool read;
    };
    const Step script[] = {
        { {}, 0, true }, // the first frame is always read
        { {}, 0, false },
        { { { 100, 100, 130, 120 } }, 0xFF0000, true },
        { {}, 0, false },
        { {}, 0, false },
        { { { 0, 0, 30, 20 } }, 0x00FF00, false }, // outside the area
        { { { 590, 440, 640, 480 } }, 0x3366CC, true }, // across its corner
        { { { 100, 100, 130, 120 } }, 0xFF0000, true }, // drawn, but unchanged
        { {}, 0, false },
        { { { 41, 31, 42, 32 } }, 0xFFFFFF, true },
        { { { 100, 100, 130, 120 } }, 0x202020, true }, // back to the background
        { { { 60, 40, 70, 50 }, { 500, 400, 510, 410 } }, 0x00FFFF, true }, // two blocks
        { { { 300, 200, 500, 400 } }, 0x123456, true },
    };
    for (size_t i = 0; i < std::size(script); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        for (const Rect& r : script[i].rects)
            client.fill(r, script[i].colour);
        const int before = skipping.grabs;
        skipping.step();
        grabbing.step();
        EXPECT_EQ(skipping.grabs > before, script[i].read);
        EXPECT_EQ(skipping.engine->frameDiff().count(), grabbing.engine->frameDiff().count());
        for (Recorder* r : { &skipping, &grabbing })
            r->clock.advance(100);
    }
    EXPECT_EQ(grabbing.grabs, int(std::size(script)));

    const auto a = skipping.finish(), b = grabbing.finish();
    ASSERT_EQ(a->frames.size(), b->frames.size());
    EXPECT_EQ(a->frames.size(), 7u); // the first frame and six changes
    for (size_t f = 0; f < a->frames.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        const kv::rect_item &x = *a->frames[f], &y = *b->frames[f];
        EXPECT_EQ(x.time, y.time);
        ASSERT_EQ(x.count, y.count);
        for (size_t i = 0; i < x.count; ++i) {
            EXPECT_EQ(x.rects[i], y.rects[i]);
            EXPECT_EQ(x.kinds[i], y.kinds[i]);
            EXPECT_FALSE(x.data[i].empty());
            EXPECT_TRUE(x.data[i] == y.data[i]) << "block " << i << " differs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grabbers, DamageOnX,
    ::testing::Values(Setup { "MitShm", 0 }, Setup { "XGetImage", 1 }, Setup { "MitShmHalf", 3 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "capture/capture_engine.h"
#include "core/util/msglog.h"
#include "support/rect_printing.h"

#include "capture/capture_setup.h"

#include "capture_fakes.h"
#include "frames_so_far.h"
#include "platform/memory_grabber.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <ostream>

namespace {

using namespace kv;
using kvtest::FakeCaptureClock;
using kvtest::FakeCursorSource;

constexpr Size kScreen { 320, 240 };

class CaptureEngineTest : public ::testing::Test {
protected:
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped { appServices };
    kvtest::TempDir dir;
    FakeCaptureClock clock;
    kvtest::RecordingOwnerLog owner;
    glimpser doc;
    ScreenFormat format { .size = kScreen, .palette = {} };
    bool gdiOpens = true;
    bool dxOpens = true;
    // An engine that stops as soon as a screen opened for it.
    CaptureEngine* stopOnOpen = nullptr;
    MemoryGrabber* screen = nullptr; // the grabber opened last
    std::shared_ptr<FakeCursorSource::State> pointer = std::make_shared<FakeCursorSource::State>();
    std::unique_ptr<CaptureEngine> engine;

    void SetUp() override
    {
        doc.SetCaptureOutputPaths("movie", dir.path().string());
        engine = std::make_unique<CaptureEngine>(doc, owner, services());
    }

    // A recording of the 64 × 64 area at the top left into folder/movie.
    static CaptureRequest areaRequest(const std::filesystem::path& folder)
    {
        CaptureRequest request;
        request.mode = CaptureRequest::kArea;
        request.area = { 0, 0, 64, 64 };
        request.projectName = "movie";
        request.projectFolder = folder.string();
        return request;
    }

    CaptureServices services()
    {
        CaptureServices s;
        auto open = [this](bool opens, RowOrder order) -> GrabberOpenResult {
            if (!opens)
                return { nullptr, "refused" };
            auto grabber = std::make_unique<MemoryGrabber>(format, order);
            screen = grabber.get();
            if (stopOnOpen)
                stopOnOpen->stop(std::chrono::milliseconds(0));
            return { std::move(grabber), {} };
        };
        s.openGdiGrabber = [this, open] { return open(gdiOpens, RowOrder::BottomUp); };
        s.openDxGrabber = [this, open] { return open(dxOpens, RowOrder::TopDown); };
        s.openCursorSource = [this] { return std::make_unique<FakeCursorSource>(pointer); };
        s.clock = &clock;
        s.hookLibrary.clear();
        s.makeSoundRecorder = nullptr;
        return s;
    }

    // One pass of the capture loop.
    void step()
    {
        ASSERT_TRUE(engine->screen_shot_dx_step_one());
        engine->screen_shot_dx_step_two();
        engine->screen_shot_dx_step_three();
    }

    // Tears the recording down and reads the saved project back.
    std::unique_ptr<glimpser> finishAndReload()
    {
        engine->close_shot();
        auto loaded = std::make_unique<glimpser>();
        EXPECT_TRUE(loaded->load(dir / "movie.kvr"));
        return loaded;
    }
};

// The composed picture (24 or 32 bits) against the in-memory screen over the
// capture rectangle, compared as red, green, blue.
void expectPictureMatches(
    const Surface& picture, const PixelBuffer& screenPixels, const Rect& area, uint32_t t)
{
    ASSERT_EQ(picture.width(), area.width());
    ASSERT_EQ(picture.height(), area.height());
    int wrong = 0;
    for (int y = 0; y < area.height() && wrong < 5; ++y)
        for (int x = 0; x < area.width() && wrong < 5; ++x) {
            const uint8_t* p = picture.row(y) + x * picture.bytesPerPixel();
            const uint32_t got = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            const uint32_t want = screenPixels.pixel(area.left + x, area.top + y) & 0xFFFFFF;
            if (got != want) {
                ADD_FAILURE() << "time " << t << " pixel " << x << "," << y << ": " << std::hex << got
                              << " instead of " << want;
                ++wrong;
            }
        }
}

TEST_F(CaptureEngineTest, CaptureTypeChoosesGrabberRoleAndScale)
{
    struct Case {
        int type;
        bool gdiOpens, dxOpens;
        Rect area;
        int result, grabMode, scale;
    } cases[] = {
        { 0, true, true, { 0, 0, 320, 240 }, 6, 0, 0 },
        { 0, true, false, { 0, 0, 320, 240 }, 6, 1, 0 },
        { 1, true, true, { 0, 0, 320, 240 }, 6, 1, 0 },
        { 1, false, true, { 0, 0, 320, 240 }, 6, 0, 0 },
        { 2, true, true, { 0, 0, 320, 240 }, 6, 0, 4 },
        { 3, true, true, { 0, 0, 320, 240 }, 6, 0, 2 },
        // An eighth of the screen or less is compared at full size.
        { 2, true, true, { 0, 0, 160, 60 }, 6, 0, 0 },
        { 2, true, true, { 0, 0, 161, 60 }, 6, 0, 4 },
        { 0, false, false, { 0, 0, 320, 240 }, 1, 1, 0 },
        { 1, false, false, { 0, 0, 320, 240 }, 1, 0, 0 },
        { 5, true, true, { 0, 0, 320, 240 }, 0, -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " gdi " << c.gdiOpens << " dx " << c.dxOpens
                                        << " area " << c.area.width() << "x" << c.area.height());
        gdiOpens = c.gdiOpens;
        dxOpens = c.dxOpens;
        glimpser document;
        kvtest::RecordingOwnerLog log;
        CaptureEngine e(document, log, services());
        e.abandon = true;
        CaptureRequest request;
        request.mode = CaptureRequest::kArea;
        request.area = c.area;
        request.captureType = c.type;
        request.projectName = "p";
        request.projectFolder = dir.path().string();
        // A recording that starts stops as soon as its screen opened.
        stopOnOpen = &e;
        e.captureProc(request);
        stopOnOpen = nullptr;
        if (c.result != CAPTURE_OK) {
            ASSERT_EQ(log.messages().size(), 1u);
            EXPECT_EQ(log.messages()[0], "init_shot_dx " + std::to_string(c.result) + " error");
            continue;
        }
        EXPECT_TRUE(log.messages().empty());
        EXPECT_EQ(e.grabMode(), c.grabMode);
        EXPECT_EQ(e.scale(), c.scale);
    }
}

TEST_F(CaptureEngineTest, AreaIsClampedToTheScreen)
{
    ASSERT_EQ(engine->init_shot_gdi(0, Rect { -10, 200, 400, 300 }), CAPTURE_OK);
    EXPECT_EQ(engine->captureRect(), (Rect { 0, 200, 320, 240 }));
    EXPECT_EQ(doc.capture_rect, engine->captureRect());
    EXPECT_EQ(doc.canvas_rect, engine->captureRect());
    EXPECT_EQ(doc.screen_rect, (Rect { 0, 0, 320, 240 }));
    engine->abandon = true;
    engine->close_shot();
}

// Changes drawn between frames become blocks grown by 2 pixels, and the saved
// project composes to the screen as it was at each frame's time, for both
// grabber roles (bottom-up 24-bit blocks, top-down blocks at screen depth).
TEST_F(CaptureEngineTest, SavedFramesComposeToTheScreenAtEachTime)
{
    for (const bool gdi : { true, false }) {
        SCOPED_TRACE(gdi ? "GDI role" : "DirectDraw role");
        glimpser document;
        document.SetCaptureOutputPaths("movie", dir.path().string());
        kvtest::RecordingOwnerLog log;
        CaptureEngine e(document, log, services());
        const Rect area { 100, 50, 300, 200 };
        ASSERT_EQ(gdi ? e.init_shot_gdi(0, area) : e.init_shot_dx(0, area, 0), CAPTURE_OK);
        screen->screen().fillRect({ 0, 0, 320, 240 }, 0x336699);

        struct Change {
            Rect rect;
            uint32_t colour;
            std::vector<Rect> blocks; // expected, screen coordinates
        } changes[] = {
            { { 0, 0, 320, 240 }, 0x336699, { area } }, // the first grab differs everywhere
            { { 110, 70, 111, 71 }, 0xFF0000, { { 108, 68, 112, 72 } } },
            { {}, 0, {} }, // nothing changed: no frame
            { { 110, 70, 111, 71 }, 0xFFFF0000, {} }, // only the padding byte: no frame
            { { 110, 60, 120, 70 }, 0x00FF00, { { 108, 58, 121, 71 } } },
            // Two changes more than 64 columns apart: two blocks.
            { { 110, 60, 111, 61 }, 0x0000FF, { { 108, 58, 112, 62 }, { 198, 58, 202, 62 } } },
            { { 299, 199, 300, 200 }, 0x123456, { { 297, 197, 300, 200 } } }, // clamped at the edge
        };
        std::vector<std::vector<uint32_t>> screens;
        for (size_t i = 0; i < std::size(changes); ++i) {
            const Change& c = changes[i];
            screen->screen().fillRect(c.rect, c.colour);
            if (i == 5)
                screen->screen().fillRect({ 200, 60, 201, 61 }, 0x0000FF);
            ASSERT_TRUE(e.screen_shot_dx_step_one());
            e.screen_shot_dx_step_two();
            std::vector<Rect> got(e.frameDiff().rects().begin(), e.frameDiff().rects().end());
            EXPECT_EQ(got, c.blocks) << "change " << i;
            e.screen_shot_dx_step_three();
            if (!c.blocks.empty()) {
                std::vector<uint32_t> pixels;
                for (int y = 0; y < 240; ++y)
                    for (int x = 0; x < 320; ++x)
                        pixels.push_back(screen->screen().pixel(x, y));
                screens.push_back(std::move(pixels));
            }
            // Screens change in the middle of frame intervals.
            clock.advance(37);
        }
        e.close_shot();
        glimpser loaded;
        ASSERT_TRUE(loaded.load(dir / "movie.kvr"));
        ASSERT_EQ(loaded.frames.size(), screens.size());
        for (size_t f = 0; f < screens.size(); ++f) {
            const uint32_t t = loaded.frames[f]->time + 1;
            auto picture = kvtest::composedPicture(loaded, t);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->depth(), gdi ? 24 : 32);
            PixelBuffer expected(kScreen, 32, RowOrder::TopDown);
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    expected.setPixel(x, y, screens[f][size_t(y) * 320 + x]);
            expectPictureMatches(*picture, expected, area, t);
        }
        std::filesystem::remove(dir / "movie.kvr");
    }
}

// The first picture of a recording is a frame of the whole area, whatever its
// colours: nothing came before it to compare it with (a screen of one colour
// once matched what the empty buffers held and gave no first frame).
TEST_F(CaptureEngineTest, TheFirstPictureIsAFrameOfTheWholeAreaWhateverItsColours)
{
    const Rect area { 0, 0, 320, 200 };
    for (const int captureType : { 0, 1, 3 }) // DirectDraw role, GDI role, half-size comparisons
        for (const uint32_t colour : { 0x010203u, 0x030201u, 0x000000u, 0xFFFFFFu }) {
            SCOPED_TRACE(
                ::testing::Message() << "capture type " << captureType << ", colour " << std::hex << colour);
            glimpser document;
            document.SetCaptureOutputPaths("movie", dir.path().string());
            kvtest::RecordingOwnerLog log;
            CaptureEngine e(document, log, services());
            ASSERT_EQ(captureType == 1 ? e.init_shot_gdi(0, area)
                                       : e.init_shot_dx(0, area, captureType == 3 ? 2 : 0),
                CAPTURE_OK);
            screen->screen().fillRect({ 0, 0, 320, 240 }, colour);
            ASSERT_TRUE(e.screen_shot_dx_step_one());
            e.screen_shot_dx_step_two();
            std::vector<Rect> got(e.frameDiff().rects().begin(), e.frameDiff().rects().end());
            EXPECT_EQ(got, std::vector<Rect> { area });
            e.screen_shot_dx_step_three();
            // The same screen again is no frame.
            clock.advance(150);
            ASSERT_TRUE(e.screen_shot_dx_step_one());
            e.screen_shot_dx_step_two();
            EXPECT_EQ(e.frameDiff().count(), 0);
            e.screen_shot_dx_step_three();
            EXPECT_EQ(kvtest::framesSoFar(document), 1);
            e.abandon = true;
            e.close_shot();
        }
}

// A grabber that reports nothing drawn is not read: the frame is the "no
// change" one, the pointer is still sampled, and the next grab is compared
// with the last picture grabbed, not with an older one.
TEST_F(CaptureEngineTest, FramesWithNothingDrawnAreNeitherGrabbedNorCompared)
{
    ASSERT_EQ(engine->init_shot_dx(0, Rect { 0, 0, 200, 100 }, 0), CAPTURE_OK);
    step(); // the first frame: the whole area
    screen->screen().fillRect({ 10, 10, 20, 20 }, 0xFF0000);
    step();
    ASSERT_EQ(kvtest::framesSoFar(doc), 2);

    // What may have been drawn while the last grab read the screen is
    // grabbed once more.
    screen->reportNothingDrawn(true);
    step();
    const int reads = screen->readCount();
    const size_t samples = doc.track.samples.size();
    for (int i = 0; i < 3; ++i) {
        pointer->pointer = { { 40 + i, 50 }, 7 };
        clock.advance(200); // unmoved samples count again after 50 ms
        step();
    }
    EXPECT_EQ(screen->readCount(), reads);
    EXPECT_EQ(engine->frameDiff().count(), 0);
    EXPECT_EQ(kvtest::framesSoFar(doc), 2);
    EXPECT_EQ(doc.track.samples.size(), samples + 3);

    screen->reportNothingDrawn(false);
    screen->screen().fillRect({ 150, 60, 151, 61 }, 0x00FF00);
    step();
    EXPECT_EQ(std::vector<Rect>(engine->frameDiff().rects().begin(), engine->frameDiff().rects().end()),
        (std::vector<Rect> { { 148, 58, 152, 62 } }));

    // Timing the grabs: every frame is read, whatever the grabber reports.
    screen->reportNothingDrawn(true);
    engine->skipUndrawnFrames = false;
    const int before = screen->readCount();
    step();
    EXPECT_GT(screen->readCount(), before);
    EXPECT_EQ(engine->frameDiff().count(), 0);
}

// Drawing the server never reports still reaches the recording, at the
// latest when the whole area is compared again.
TEST_F(CaptureEngineTest, UnreportedDrawingIsRecordedByTheNextWholeComparison)
{
    ASSERT_EQ(engine->init_shot_dx(0, Rect { 0, 0, 200, 100 }, 0), CAPTURE_OK);
    step();
    const uint32_t whole = engine->currentTime();
    screen->reportNothingDrawn(true);
    step(); // what the first grab may have missed
    screen->screen().fillRect({ 10, 10, 20, 20 }, 0xFF0000);
    while (engine->currentTime() - whole < CaptureEngine::kWholeCompareMs) {
        EXPECT_EQ(engine->frameDiff().count(), 0) << "at " << engine->currentTime() - whole << " ms";
        clock.advance(150);
        step();
    }
    EXPECT_EQ(std::vector<Rect>(engine->frameDiff().rects().begin(), engine->frameDiff().rects().end()),
        (std::vector<Rect> { { 8, 8, 21, 21 } }));
}

TEST_F(CaptureEngineTest, FramesArePacedByTheIntervalAndPausesAreSubtracted)
{
    ASSERT_EQ(engine->init_shot_dx(0, std::nullopt, 0), CAPTURE_OK);
    const uint32_t start = clock.tick();
    EXPECT_EQ(doc.start_time, start);
    std::vector<uint32_t> times;
    for (int i = 0; i < 3; ++i) {
        screen->screen().fill(0x100 * uint32_t(i + 1));
        step();
        times.push_back(engine->currentTime());
    }
    // The first frame is the screen at the start; each later one is taken
    // on the first check more than 100 ms after the last.
    EXPECT_EQ(times[0], start);
    EXPECT_EQ(times[1], start + 101);
    EXPECT_EQ(times[2], start + 202);

    engine->pause();
    clock.advance(3000);
    engine->resume();
    EXPECT_EQ(engine->pauseOffset(), 3000u);
    screen->screen().fill(0x999999);
    step();
    EXPECT_EQ(engine->currentTime(), start + 303);

    clock.advance(50);
    engine->close_shot();
    EXPECT_EQ(doc.end_time, start + 303 + 50);
}

// A stop that comes while the next frame is waited for takes effect before
// that frame: no frame is timed after the moment of the stop.
TEST_F(CaptureEngineTest, AStopWhileTheNextFrameIsDueTakesNoFrameAfterIt)
{
    ASSERT_EQ(engine->init_shot_dx(0, std::nullopt, 0), CAPTURE_OK);
    step();
    const uint32_t last = engine->currentTime();
    clock.onSleep = [&](uint32_t now) {
        if (now - last > engine->frameInterval && engine->stopTick() == 0)
            engine->stop(std::chrono::milliseconds(0));
    };
    screen->screen().fill(0x123456);
    EXPECT_FALSE(engine->screen_shot_dx_step_one());
    ASSERT_NE(engine->stopTick(), 0u);
    EXPECT_LE(engine->currentTime(), engine->stopTick());
}

TEST_F(CaptureEngineTest, ScreenThatKeepsFailingEndsTheRecordingWithWhatWasCaptured)
{
    CaptureRequest request;
    request.mode = CaptureRequest::kFullScreen;
    request.projectName = "movie";
    request.projectFolder = dir.path().string();
    request.captureType = 1;
    // The first frames are read; from 400 ms on every read fails.
    const uint32_t start = clock.tick();
    int reads = 0; // the grabber is gone after the teardown
    bool filled = false;
    clock.onSleep = [&](uint32_t now) {
        if (screen)
            reads = screen->readCount();
        if (screen && now - start >= 400)
            screen->failReads(-1);
        if (screen && now - start >= 150 && !filled) {
            screen->screen().fill(0xABCDEF);
            filled = true;
        }
    };
    engine->captureProc(request); // returns by itself, without a stop
    EXPECT_TRUE(engine->failed());
    ASSERT_FALSE(owner.messages().empty());
    EXPECT_NE(owner.messages().back().find("could not be read"), std::string::npos);
    // Failing reads are bounded: each failed grab tried kGrabAttempts reads.
    EXPECT_LE(reads, 10 + CaptureEngine::kMaxFailedGrabs * ScreenGrabber::kGrabAttempts);
    ASSERT_EQ(owner.saves(), std::vector<bool> { true });

    glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "movie.kvr"));
    EXPECT_EQ(loaded.frames.size(), 2u); // the first grab and the fill
}

// The desktop's own stop of a screen cast: the recording ends as if stopped
// at that moment, with everything recorded so far saved and nothing said.
TEST_F(CaptureEngineTest, AScreenThatEndsStopsTheRecordingAndKeepsItsFrames)
{
    CaptureRequest request = areaRequest(dir.path());
    const uint32_t start = clock.tick();
    bool filled = false;
    uint32_t endedAt = 0;
    clock.onSleep = [&](uint32_t now) {
        if (screen && now - start >= 150 && !filled) {
            screen->screen().fill(0xABCDEF);
            filled = true;
        }
        if (screen && now - start >= 400 && !endedAt) {
            screen->endScreen();
            endedAt = now;
        }
    };
    engine->captureProc(request); // returns by itself, without a stop
    EXPECT_FALSE(engine->failed());
    EXPECT_TRUE(owner.messages().empty()) << owner.messages().front();
    EXPECT_GE(engine->stopTick(), endedAt);
    ASSERT_EQ(owner.saves(), std::vector<bool> { true });
    glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "movie.kvr"));
    EXPECT_EQ(loaded.frames.size(), 2u); // the first grab and the fill
    bool logged = false; // on a line of its own
    for (size_t i = 0; i < msglog_count(); ++i)
        logged = logged || msglog_entry(i).find("the screen ended") != std::string::npos;
    EXPECT_TRUE(logged);
}

// A shared screen that goes away by itself (not at the user's word): the
// recording ends there with what it has, and the user is told so plainly.
// The movie ends within a frame of the screen's end, not when the grabber
// has learnt why (a screen cast waits seconds for the desktop's word).
TEST_F(CaptureEngineTest, AScreenThatGoesAwayByItselfEndsTheRecordingWithAPlainMessage)
{
    const uint32_t start = clock.tick();
    uint32_t endedAt = 0;
    clock.onSleep = [&](uint32_t now) {
        if (screen && now - start >= 150 && !endedAt) {
            screen->screen().fill(0xABCDEF);
            screen->endScreen(true, [this] { clock.advance(3000); });
            endedAt = now;
        }
    };
    engine->captureProc(areaRequest(dir.path()));
    EXPECT_GE(engine->stopTick(), endedAt);
    ASSERT_EQ(owner.messages().size(), 1u);
    EXPECT_EQ(owner.messages().front(),
        "The desktop stopped sharing the screen, so the recording ended. What was recorded until then is "
        "kept.");
    ASSERT_EQ(owner.saves(), std::vector<bool> { true });
    glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "movie.kvr"));
    EXPECT_EQ(loaded.frames.size(), 1u); // the first grab
    EXPECT_GE(loaded.end_time, endedAt);
    EXPECT_LE(loaded.end_time, endedAt + engine->frameInterval);
}

// A desktop that stops sharing within the first frame interval (its own
// Stop at once): the recording keeps the picture it started with.
TEST_F(CaptureEngineTest, AScreenThatEndsBeforeTheSecondFrameLeavesTheFirst)
{
    const uint32_t start = clock.tick();
    clock.onSleep = [&](uint32_t now) {
        if (screen && now - start >= 50)
            screen->endScreen();
    };
    engine->captureProc(areaRequest(dir.path()));
    ASSERT_EQ(owner.saves(), std::vector<bool> { true });
    glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "movie.kvr"));
    ASSERT_EQ(loaded.frames.size(), 1u);
    EXPECT_EQ(loaded.frames[0]->time, loaded.start_time);
}

TEST_F(CaptureEngineTest, StopEndsARunningRecordingAndWaitsOnlyAsLongAsAllowed)
{
    // A real clock: the capture thread runs for a while.
    CaptureServices s = services();
    s.clock = &systemCaptureClock();
    engine = std::make_unique<CaptureEngine>(doc, owner, s);
    CaptureRequest request = areaRequest(dir.path());
    ASSERT_TRUE(engine->start(request));
    // Running, with a frame taken.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!engine->busy() || kvtest::framesSoFar(doc) == 0) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(engine->busy());
    engine->pause();
    EXPECT_TRUE(engine->stop(std::chrono::seconds(5))); // resumes first
    EXPECT_FALSE(engine->busy());
    engine->wait();
    EXPECT_EQ(owner.saves(), std::vector<bool> { true });
}

// Between frames the capture thread sleeps until the next one is due; a
// stop or a pause must not wait for that.
TEST_F(CaptureEngineTest, StopAndPauseWakeARecordingWaitingForItsNextFrame)
{
    CaptureServices s = services();
    s.clock = &systemCaptureClock();
    engine = std::make_unique<CaptureEngine>(doc, owner, s);
    engine->frameInterval = 600000; // ten minutes
    engine->abandon = true;
    ASSERT_TRUE(engine->start(areaRequest(dir.path())));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!engine->busy() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(engine->busy());
    // Paused and resumed while waiting, the recording goes on waiting.
    engine->pause();
    engine->resume();
    EXPECT_TRUE(engine->busy());
    EXPECT_TRUE(engine->stop(std::chrono::seconds(60)));
    engine->wait();
}

TEST_F(CaptureEngineTest, PointerSamplesUseTheCurrentShapeAndTrackInput)
{
    ASSERT_EQ(engine->init_shot_dx(0, std::nullopt, 0), CAPTURE_OK);
    const uint32_t start = clock.tick();
    // No input message has been seen: the frame samples still carry the
    // shape the pointer shows.
    pointer->pointer = { { 5, 6 }, 101 };
    step();
    pointer->pointer = { { 7, 8 }, 102 };
    pointer->ibeams.insert(102);
    step();
    step(); // unmoved and more than 50 ms later: recorded again
    EXPECT_EQ(doc.track.samples.size(), 3u);
    EXPECT_EQ(doc.track.cursor_count, 3); // the arrow and two shapes

    // A release reported by the hook at tick start + 500, during which 1000 ms
    // of pause had passed, is placed at 500 - 1000 on the recording clock.
    engine->pause();
    clock.advance(1000);
    engine->resume();
    engine->RecordInputEvent(102, 30, 40, SAMPLE_RELEASE_CLIENT, start + 1500);
    engine->RecordInputEvent(102, 31, 41, SAMPLE_MOVE, start + 1510); // moves only set the shape
    engine->RecordInputEvent(0, 0, 0, SAMPLE_KEY, start + 1600); // a key takes the last shape
    ASSERT_EQ(doc.track.samples.size(), 5u);
    auto it = std::next(doc.track.samples.begin(), 3);
    EXPECT_EQ(it->time, start + 500);
    EXPECT_EQ(it->kind, SAMPLE_RELEASE_CLIENT);
    EXPECT_EQ(it->x, 30);
    ++it;
    EXPECT_EQ(it->time, start + 600);
    EXPECT_EQ(it->kind, SAMPLE_KEY);
    EXPECT_EQ(doc.track.cursors[size_t(it->cursor)].source_cursor, 102u);

    // While paused, hook messages are ignored.
    engine->pause();
    engine->handleHookMessage({ 0, WM_KV_HOOKKEY, 102, intptr_t(start + 1700) });
    engine->resume();
    EXPECT_EQ(doc.track.samples.size(), 5u);

    // More shapes than the table holds: 64 entries, later shapes dropped.
    for (uint64_t h = 200; h < 280; ++h) {
        pointer->pointer = { { int32_t(h), 1 }, h };
        step();
    }
    EXPECT_EQ(doc.track.cursor_count, mouse_track::kMaxCursors);

    auto loaded = finishAndReload();
    EXPECT_EQ(loaded->track.cursor_count, mouse_track::kMaxCursors);
    EXPECT_EQ(loaded->track.cursors[1].ibeam, 0);
    EXPECT_EQ(loaded->track.cursors[2].ibeam, 1);
    EXPECT_EQ(loaded->track.cursors[1].hotspot_x, 1); // the snapshot's hotspot (handle 101)
}

TEST_F(CaptureEngineTest, MicrophoneThatCannotRecordIsReportedAndLeavesNoSound)
{
    CaptureServices s = services();
    // No audio driver of that name: the device cannot open. (Each test runs
    // in a process of its own; nothing opened audio before.)
    kvtest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    engine = std::make_unique<CaptureEngine>(doc, owner, s);
    engine->recordSound = true;
    ASSERT_EQ(engine->init_shot_dx(0, std::nullopt, 0), CAPTURE_OK);
    step();
    EXPECT_TRUE(doc.sound_file.empty());
    auto loaded = finishAndReload();
    EXPECT_TRUE(loaded->sound_file.empty());
    EXPECT_TRUE(owner.sounds().empty());
    ASSERT_FALSE(owner.messages().empty());
    EXPECT_NE(owner.messages()[0].find("microphone"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "movie.wav"));
}

// The owner pauses and resumes while the capture thread opens and closes
// the microphone (one that cannot open here, so the recording goes on without
// it): the recorder is handed between the threads under the engine's lock.
TEST_F(CaptureEngineTest, PauseAndResumeWhileTheMicrophoneIsSetUpAndTornDown)
{
    kvtest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    CaptureServices s = services();
    s.clock = &systemCaptureClock();
    s.makeSoundRecorder = [] { return std::make_unique<SoundRecorder>(); };
    engine = std::make_unique<CaptureEngine>(doc, owner, s);
    engine->recordSound = true;
    CaptureRequest request = areaRequest(dir.path());
    ASSERT_TRUE(engine->start(request));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!engine->busy() && std::chrono::steady_clock::now() < end) {
        engine->pause();
        engine->resume();
    }
    ASSERT_TRUE(engine->busy());
    engine->stop(std::chrono::milliseconds(0)); // the teardown goes on meanwhile
    for (int i = 0; i < 1000; ++i) {
        engine->pause();
        engine->resume();
    }
    EXPECT_TRUE(engine->stop());
    engine->wait();
    EXPECT_FALSE(engine->paused());
    ASSERT_FALSE(owner.messages().empty());
    EXPECT_NE(owner.messages()[0].find("microphone"), std::string::npos);
    EXPECT_EQ(owner.saves(), std::vector<bool> { true });
}

// Message boxes that, asked for on another thread, run on the GUI thread
// while the caller waits for the answer. A caller that waited 10 s without
// one is counted instead of hanging the test.
class GuiThreadBoxes : public kvtest::FakeAppServices {
public:
    int ShowMainMessageBox(const std::string& text, unsigned style, const std::string& caption = {}) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return FakeAppServices::ShowMainMessageBox(text, style, caption);
        auto answer = std::make_shared<std::promise<void>>();
        std::future<void> answered = answer->get_future();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer] { answer->set_value(); }, Qt::QueuedConnection);
        if (answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            ++unanswered;
        return FakeAppServices::ShowMainMessageBox(text, style, caption);
    }
    std::atomic<int> unanswered { 0 };
};

// The owner stops and joins the capture thread at once while the project's
// folder has gone: the save's error reaches the owner on its own thread, no
// one waits for the other, and the recording stays in the document.
TEST_F(CaptureEngineTest, SaveThatFailsIsReportedToTheOwnerWhoMayJoinAtOnce)
{
    kvtest::ensureCoreApplication();
    GuiThreadBoxes boxes;
    kvtest::ScopedAppServices installed(boxes);
    CaptureServices s = services();
    s.clock = &systemCaptureClock();
    engine = std::make_unique<CaptureEngine>(doc, owner, s);

    const std::filesystem::path folder = dir / "project";
    std::filesystem::create_directories(folder);
    bool done = false;
    uintptr_t doneSaved = 99;
    const WindowId window = RegisterWindow([&](const Message& m) {
        if (m.message == WM_KV_RECORDDONE) {
            engine->wait();
            doneSaved = m.wparam;
            done = true;
        } else if (m.message == WM_KV_CAPTUREMESSAGE) {
            engine->deliverReports();
        }
    });
    CaptureRequest request = areaRequest(folder);
    request.notifyWindow = window;
    ASSERT_TRUE(engine->start(request));
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return kvtest::framesSoFar(doc) > 0; }));
    std::filesystem::remove_all(folder);

    ASSERT_TRUE(engine->stop());
    engine->wait(); // on the GUI thread, delivering nothing meanwhile
    EXPECT_EQ(boxes.unanswered, 0);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(owner.saves(), std::vector<bool> { false });
    ASSERT_EQ(owner.messages().size(), 1u);
    EXPECT_FALSE(owner.messages()[0].empty());
    EXPECT_TRUE(kvtest::deliverEventsUntil([&] { return done; }));
    EXPECT_EQ(doneSaved, 0u);
    UnregisterWindow(window);

    // Nothing recorded is lost: the project saves once its folder is back.
    const int frames = doc.frame_count();
    EXPECT_GT(frames, 0);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(doc.save());
    glimpser loaded;
    ASSERT_TRUE(loaded.load(folder / "movie.kvr"));
    EXPECT_EQ(loaded.frame_count(), frames);
}

// Texts for the user reach the owner while the recording still runs, on the
// owner's thread.
TEST_F(CaptureEngineTest, MessagesDuringARecordingArePostedToTheOwner)
{
    kvtest::ensureCoreApplication();
    CaptureServices s = services();
    s.clock = &systemCaptureClock();
    s.hookLibrary = dir / "no-such-library.so";
    engine = std::make_unique<CaptureEngine>(doc, owner, s);
    bool offThread = false;
    const auto guiThread = std::this_thread::get_id();
    const WindowId window = RegisterWindow([&](const Message& m) {
        if (m.message == WM_KV_CAPTUREMESSAGE) {
            offThread |= std::this_thread::get_id() != guiThread;
            engine->deliverReports();
        }
    });
    CaptureRequest request = areaRequest(dir.path());
    request.notifyWindow = window;
    ASSERT_TRUE(engine->start(request));
    EXPECT_TRUE(kvtest::deliverEventsUntil([&] { return !owner.messages().empty(); }));
    EXPECT_TRUE(engine->busy());
    EXPECT_FALSE(offThread);
    ASSERT_EQ(owner.messages().size(), 1u);
    EXPECT_EQ(owner.messages()[0], "Can't load \"no-such-library.so\"");
    EXPECT_TRUE(engine->stop());
    engine->wait();
    EXPECT_EQ(owner.saves(), std::vector<bool> { true });
    UnregisterWindow(window);
}

TEST(CaptureSetupTest, SoundFilesAreNumberedAfterTheProject)
{
    kvtest::TempDir dir;
    EXPECT_EQ(nextSoundFileName(dir.path(), "demo"), "demo.wav");
    std::ofstream(dir / "demo.wav") << "x";
    EXPECT_EQ(nextSoundFileName(dir.path(), "demo"), "demo1.wav");
    std::ofstream(dir / "demo1.wav") << "x";
    EXPECT_EQ(nextSoundFileName(dir.path(), "demo"), "demo2.wav");
}

} // namespace

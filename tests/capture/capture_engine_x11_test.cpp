// Recordings of a private X screen: a test client draws known rectangles at
// known times while the engine records at 10 frames per second; the saved
// project must compose, at each time, to the picture the X server itself
// gives of the area then. Input is injected with XTest and reaches the track
// through the real hook library.
#include "capture/capture_engine.h"

#include "headless_recorder.h"
#include "platform/message_bus.h"
#include "platform/tick_clock.h"
#include "support/fake_app_services.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// X headers last: their macros clash with the headers above.
#include "x_drawing_client.h"
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
using kv::Rect;
using kvtest::DrawingClient;

int maskBits(unsigned long m)
{
    return __builtin_popcountl(m);
}
int maskShift(unsigned long m)
{
    return m ? __builtin_ctzl(m) : 0;
}

// Compares the composed picture with the server's picture channel by channel
// at the server's precision (a 24-bit block keeps the top bits of a 16-bit
// screen's channels).
int countDifferences(const kv::Surface& picture, XImage* reference)
{
    const unsigned long masks[3] = { reference->red_mask, reference->green_mask, reference->blue_mask };
    int wrong = 0;
    for (int y = 0; y < reference->height; ++y)
        for (int x = 0; x < reference->width; ++x) {
            const unsigned long want = XGetPixel(reference, x, y);
            const uint8_t* p = picture.row(y) + x * picture.bytesPerPixel();
            for (int c = 0; c < 3; ++c) {
                const int bits = maskBits(masks[c]);
                const unsigned long w = (want & masks[c]) >> maskShift(masks[c]);
                unsigned long got;
                if (picture.depth() == 24) {
                    got = p[2 - c] >> (8 - bits);
                } else {
                    uint32_t v = 0;
                    std::memcpy(&v, p, size_t(picture.bytesPerPixel()));
                    const uint32_t m = c == 0 ? picture.red_mask()
                        : c == 1              ? picture.green_mask()
                                              : picture.blue_mask();
                    got = (v & m) >> maskShift(m);
                }
                if (got != w) {
                    ++wrong;
                    break;
                }
            }
        }
    return wrong;
}

struct X11Scenario {
    const char* screen;
    int captureType; // 1 XGetImage grabber, 0 MIT-SHM grabber, 3 MIT-SHM comparing at half size
    bool pause;
};

class RecordingOnX : public ::testing::TestWithParam<X11Scenario> { };

TEST_P(RecordingOnX, SavedProjectComposesToTheServersPictureAtEachTime)
{
    const X11Scenario scenario = GetParam();
    auto server = kvtest::XvfbServer::start(scenario.screen);
    ASSERT_TRUE(server) << "Xvfb did not start";
    kvtest::ScopedEnv display("DISPLAY", server->displayName()); // for the hook library
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped(appServices);
    kvtest::TempDir dir;
    DrawingClient client(server->displayName());
    ASSERT_TRUE(client.ok());
    client.fill({ 0, 0, 640, 480 }, 0x202020);
    client.setCursor(XC_left_ptr);
    XTestFakeMotionEvent(client.display(), -1, 300, 200, CurrentTime);
    XSync(client.display(), False);

    kvtest::HeadlessRecorder recorder(kvtest::x11CaptureServices(server->displayName()));
    recorder.engine->frameInterval = 100;

    const Rect area { 40, 30, 600, 450 };
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kArea;
    request.area = area;
    request.projectName = "take";
    request.projectFolder = dir.path().string();
    request.captureType = scenario.captureType;
    // The hook's messages pass through a relay that keeps the times the hook
    // stamped on clicks and keys, on the recording clock: on a loaded machine
    // the listener may stamp and post them well after the injection.
    std::vector<uint32_t> clickStamps, keyStamps;
    const kv::WindowId relay = kv::RegisterWindow([&](const kv::Message& m) {
        if (m.message == WM_KV_HOOKKEY)
            keyStamps.push_back(uint32_t(m.lparam) - recorder.engine->pauseOffset());
        else if (m.message == WM_KV_HOOKMOUSE && m.wparam != 0)
            clickStamps.push_back(uint32_t(m.lparam) - recorder.engine->pauseOffset());
        kv::PostMessage(recorder.window(), m.message, m.wparam, m.lparam);
    });
    struct Unregister {
        kv::WindowId id;
        ~Unregister() { kv::UnregisterWindow(id); }
    } unregister { relay };
    request.notifyWindow = relay;
    ASSERT_TRUE(recorder.engine->start(request));
    // The first frame (the whole area) comes before the first change; the
    // limit only guards against a hang.
    const auto setUpEnd = std::chrono::steady_clock::now() + 2min;
    while (recorder.framesSoFar() == 0 && std::chrono::steady_clock::now() < setUpEnd)
        recorder.pump(10ms);
    ASSERT_GT(recorder.framesSoFar(), 0)
        << "no first frame" << ::testing::PrintToString(recorder.owner.messages());
    ASSERT_TRUE(recorder.engine->busy()) << ::testing::PrintToString(recorder.owner.messages());
    EXPECT_EQ(recorder.engine->grabMode(), scenario.captureType == 1 ? 1 : 0);
    EXPECT_EQ(recorder.engine->scale(), scenario.captureType == 3 ? 2 : 0);

    // Each change is drawn, read back from the server, and held until the
    // recording has a frame of it.
    struct Step {
        std::vector<Rect> rects;
        uint32_t colour;
        std::vector<Rect> blocks; // expected blocks of the frame that shows it
        unsigned cursor;
        // The blocks where they differ for the MIT-SHM grabber, whose rows
        // pack straight from the grab: a block spanning most of the width
        // takes whole rows.
        std::vector<Rect> shmBlocks = {};
    };
    const std::vector<Step> steps = {
        { { { 100, 100, 130, 120 } }, 0xFF0000, { { 98, 98, 131, 121 } }, XC_xterm },
        { { { 200, 300, 210, 310 }, { 400, 300, 410, 310 } }, 0x00FF00,
            { { 198, 298, 211, 311 }, { 398, 298, 411, 311 } }, XC_hand2 },
        { { { 590, 440, 640, 480 } }, 0x3366CC, { { 588, 438, 600, 450 } }, XC_crosshair },
        { { { 60, 50, 61, 51 } }, 0xFFFFFF, { { 58, 48, 62, 52 } }, XC_left_ptr },
        { { { 60, 200, 590, 230 } }, 0x996633, { { 58, 198, 591, 231 } }, XC_hand2,
            { { 40, 198, 600, 231 } } },
    };
    struct Reference {
        int frame; // the frame that brought the change
        XImage* image;
    };
    std::vector<Reference> references;
    auto clockNow = [&] { return kv::GetTickCount() - recorder.engine->pauseOffset(); };
    uint32_t clickTime = 0, keyTime = 0;
    // Delivers messages until the hook has posted the injected event.
    auto waitFor = [&](const std::vector<uint32_t>& stamps) {
        const auto end = std::chrono::steady_clock::now() + 2min;
        while (stamps.empty() && std::chrono::steady_clock::now() < end)
            recorder.pump(10ms);
    };
    auto framesSoFar = [&] { return recorder.framesSoFar(); };
    for (size_t i = 0; i < steps.size(); ++i) {
        if (scenario.pause && i == 2) {
            recorder.engine->pause();
            recorder.pump(2000ms);
            recorder.engine->resume();
        }
        // Only a change makes a frame, and the last change has its frame:
        // the next frame is the one of this change.
        const int framesBefore = framesSoFar();
        // A step's changes reach the screen together: while this client holds
        // the server, the grabber's read waits, so a busy machine cannot split
        // one step's rectangles over two frames.
        XGrabServer(client.display());
        for (const Rect& r : steps[i].rects)
            client.fill(r, steps[i].colour);
        client.setCursor(steps[i].cursor);
        XUngrabServer(client.display());
        XSync(client.display(), False);
        references.push_back({ framesBefore, client.read(area) });
        if (i == 1) {
            clickTime = clockNow();
            XTestFakeButtonEvent(client.display(), 1, True, CurrentTime);
            XTestFakeButtonEvent(client.display(), 1, False, CurrentTime);
            XSync(client.display(), False);
            waitFor(clickStamps);
        }
        if (i == 3) {
            keyTime = clockNow();
            const KeyCode a = XKeysymToKeycode(client.display(), XK_a);
            XTestFakeKeyEvent(client.display(), a, True, CurrentTime);
            XTestFakeKeyEvent(client.display(), a, False, CurrentTime);
            XSync(client.display(), False);
            waitFor(keyStamps);
        }
        // Held for 700 ms at least, so the pointer track's samples of each
        // step stand apart.
        recorder.pump(700ms);
        const auto end = std::chrono::steady_clock::now() + 2min;
        while (framesSoFar() == framesBefore && std::chrono::steady_clock::now() < end)
            recorder.pump(10ms);
        ASSERT_GT(framesSoFar(), framesBefore) << "no frame of change " << i;
    }
    const uint32_t wallStart = recorder.document.start_time;
    ASSERT_TRUE(recorder.stopAndWait());
    EXPECT_EQ(recorder.owner.saves(), std::vector<bool> { true });

    kv::glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "take.kvr"));
    ASSERT_GE(loaded.frames.size(), steps.size() + 1);
    for (size_t i = 0; i < references.size(); ++i) {
        const Reference& ref = references[i];
        SCOPED_TRACE(testing::Message() << "change " << i);
        // The project composed up to the frame that brought the change shows
        // the server's picture (frames are more than 100 ms apart, so their
        // times, rounded down to 100 ms, differ).
        ASSERT_LT(size_t(ref.frame), loaded.frames.size());
        const kv::rect_item* shown = loaded.frames[size_t(ref.frame)].get();
        auto picture = kvtest::composedPicture(loaded, shown->time + 1);
        ASSERT_TRUE(picture);
        EXPECT_EQ(countDifferences(*picture, ref.image), 0);
        // That frame holds the blocks grown by 2.
        std::vector<Rect> blocks(shown->rects.begin(), shown->rects.begin() + shown->count);
        if (scenario.captureType != 3) { // half-size comparison: coarser blocks
            EXPECT_EQ(blocks,
                scenario.captureType == 0 && !steps[i].shmBlocks.empty() ? steps[i].shmBlocks
                                                                         : steps[i].blocks);
        }
        XDestroyImage(ref.image);
    }

    // A pause is left out of the recording clock.
    if (scenario.pause) {
        EXPECT_GE(recorder.engine->pauseOffset(), 1900u);
        EXPECT_LT(loaded.frames.back()->time - wallStart, kv::GetTickCount() - wallStart - 1800);
    }

    // Every shape the pointer took is a cursor entry, the text pointer
    // marked; the click and the key press are in the track at their times.
    EXPECT_GE(loaded.track.cursor_count, 5);
    bool ibeam = false;
    for (int c = 0; c < loaded.track.cursor_count; ++c)
        ibeam |= loaded.track.cursors[size_t(c)].ibeam == 1;
    EXPECT_TRUE(ibeam);
    // The hook stamps each event after it was injected; the saved track keeps
    // that stamp on the recording clock, rounded to the track's 100 ms steps.
    ASSERT_EQ(clickStamps.size(), 1u);
    ASSERT_EQ(keyStamps.size(), 1u);
    const uint32_t clickAt = clickStamps[0], keyAt = keyStamps[0];
    EXPECT_LE(int32_t(clickTime - clickAt), 0) << "click stamped before it was injected";
    EXPECT_LE(int32_t(keyTime - keyAt), 0) << "key stamped before it was injected";
    bool click = false, key = false;
    std::vector<uint32_t> inputTimes; // every click and key, for a failure's message
    // A sample that would share its rounded time with the one before it is
    // moved on to 100 ms after that one when the track is read.
    uint32_t previous = 0;
    auto near = [&](uint32_t sample, uint32_t stamp) {
        return (sample + 100 > stamp && sample < stamp + 100)
            || (sample == previous + 100 && previous < stamp + 100);
    };
    for (const kv::mouse_item& s : loaded.track.samples) {
        if (s.kind != kv::SAMPLE_MOVE)
            inputTimes.push_back(s.time);
        if (s.kind == kv::SAMPLE_CLICK && near(s.time, clickAt)) {
            click = true;
            EXPECT_EQ(s.x, 300);
            EXPECT_EQ(s.y, 200);
        }
        if (s.kind == kv::SAMPLE_KEY && near(s.time, keyAt))
            key = true;
        previous = s.time;
    }
    EXPECT_TRUE(click) << "click injected at " << clickTime << ", stamped " << clickAt << "; track "
                       << ::testing::PrintToString(inputTimes);
    EXPECT_TRUE(key) << "key injected at " << keyTime << ", stamped " << keyAt << "; track "
                     << ::testing::PrintToString(inputTimes);
}

INSTANTIATE_TEST_SUITE_P(Screens, RecordingOnX,
    ::testing::Values(X11Scenario { "640x480x24", 1, true }, X11Scenario { "640x480x24", 0, false },
        X11Scenario { "640x480x16", 0, false }, X11Scenario { "640x480x16", 1, false },
        X11Scenario { "640x480x24", 3, false }),
    [](const auto& info) {
        return std::string(info.param.captureType == 1 ? "XGetImage"
                       : info.param.captureType == 3   ? "ShmHalf"
                                                       : "Shm")
            + (std::string(info.param.screen).back() == '6' ? "16" : "24")
            + (info.param.pause ? "Paused" : "");
    });

} // namespace

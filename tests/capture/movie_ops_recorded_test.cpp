// The whole-movie operations on a project the recording engine made of a
// private X screen, saved and loaded again: every picture the movie composes
// after recompression, a split and merge, a cut and a resize is the one it
// must be, and a recompressed project saved and loaded again still is.
#include "capture/frame_diff_change_finder.h"
#include "core/document/change_finder.h"
#include "core/imaging/surface_resize.h"

#include "../core/document/movie_fixture.h"
#include "headless_recorder.h"
#include "objects/document_objects_impl.h"
#include "support/fake_app_services.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

// X headers last: their macros clash with the headers above.
#include "x_drawing_client.h"

namespace {

using namespace std::chrono_literals;
using kv::Rect;
using kvtest::pictureAt;

// Left, top, right and bottom: 320 × 240 pixels at (40, 30). The coordinates are even, so the
// resize test can halve them exactly.
constexpr Rect kArea { 40, 30, 360, 270 };

// Busy 4 × 4 cells, so that blocks are not trivial to pack.
uint32_t busyColour(int x, int y, uint32_t seed)
{
    // The divisions give every pixel of a 4 × 4 cell the same value. The mask then keeps the low
    // four bits of each colour byte and the product by 0x11 repeats them in the high four without
    // a carry: 0x030A05 becomes 0x33AA55.
    const uint32_t v = uint32_t(x / 4) * 73856093u ^ uint32_t(y / 4) * 19349663u ^ seed * 83492791u;
    return (v & 0x0F0F0F) * 0x11;
}

// One recording serves the whole suite, because making it takes a private X server and real time.
// The tests change clones of it and compare them with s_project, which has to stay as it was
// loaded. If the recording could not be made, s_project stays null and each test is skipped with
// the reason in s_why.
class RecordedMovie : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Each setter hands back what was installed before, which TearDownTestSuite needs to
        // restore it for other suites in the same program. The installs come before record(),
        // which records and loads with them in place.
        s_previousFactory = kv::setDocumentObjectsFactory({});
        kv::installProjectObjects();
        s_previousFinder = kv::setChangeFinder({});
        kv::installFrameDiffChangeFinder();
        s_dir = new kvtest::TempDir;
        record();
    }
    static void TearDownTestSuite()
    {
        // The project goes first, while the objects factory it was loaded with is still installed
        // and its folder still exists.
        delete s_project;
        s_project = nullptr;
        delete s_dir;
        s_dir = nullptr;
        kv::setChangeFinder(s_previousFinder);
        kv::setDocumentObjectsFactory(s_previousFactory);
    }
    void SetUp() override
    {
        if (!s_project)
            GTEST_SKIP() << s_why;
    }

    // Records a few changes of the area at 10 frames per second: two
    // rectangles at a time (two blocks per frame), then one large one.
    static void record()
    {
        // Every early return below leaves s_project null and sets s_why, so a machine without a
        // usable X server skips the tests instead of failing them.
        auto server = kvtest::XvfbServer::start("640x480x24");
        if (!server) {
            s_why = "Xvfb did not start";
            return;
        }
        kvtest::ScopedEnv display("DISPLAY", server->displayName());
        kvtest::FakeAppServices app;
        kvtest::ScopedAppServices scoped(app);
        kvtest::DrawingClient client(server->displayName());
        if (!client.ok()) {
            s_why = "no X client";
            return;
        }
        // The whole area gets a known picture, with seed 1, before the recording starts, so the
        // first frame does not depend on what the screen held.
        client.paint(kArea, [](int x, int y) { return busyColour(x, y, 1); });
        kvtest::HeadlessRecorder recorder(kvtest::x11CaptureServices(server->displayName()));
        recorder.engine->frameInterval = 100;
        kv::CaptureRequest request;
        request.mode = kv::CaptureRequest::kArea;
        request.area = kArea;
        request.projectName = "take";
        request.projectFolder = s_dir->path().string();
        request.captureType = 1;
        request.notifyWindow = recorder.window();
        if (!recorder.engine->start(request)) {
            s_why = "the recording did not start";
            return;
        }
        // Frames still in the packer's queue count too, so the wait ends when a frame is recorded
        // and not when it is packed.
        auto framesSoFar = [&] { return recorder.framesSoFar(); };
        auto waitForFrameAfter = [&](int count) {
            // The two minutes only bound the wait. Running out of them is not reported here, but a
            // frame that never came shows in the count of at least 6 that the recompression test
            // asserts.
            const auto end = std::chrono::steady_clock::now() + 2min;
            while (framesSoFar() <= count && std::chrono::steady_clock::now() < end)
                recorder.pump(10ms);
            // Three more frame intervals let a late frame arrive now, before the next step takes
            // its `before` count; otherwise that frame could be taken for the next step's change.
            recorder.pump(300ms);
        };
        waitForFrameAfter(0);
        const std::vector<std::vector<Rect>> steps = {
            { { 60, 40, 140, 120 }, { 250, 180, 340, 260 } },
            { { 100, 200, 160, 250 }, { 300, 40, 350, 90 } },
            { { 50, 50, 350, 250 } },
            { { 120, 90, 200, 150 } },
            { { 45, 35, 55, 45 }, { 330, 240, 355, 265 } },
        };
        // Seed 1 is the background. The steps hold eight rectangles, which take seeds 2 to 9, so
        // one painted over another brings a new pattern.
        uint32_t seed = 2;
        for (const auto& step : steps) {
            const int before = framesSoFar();
            // While the server is grabbed it holds back the requests of other connections, the
            // recorder's included. Without this a frame could catch the first rectangle of a step
            // without the second.
            XGrabServer(client.display());
            for (const Rect& r : step) {
                const uint32_t s = seed++;
                client.paint(r, [s](int x, int y) { return busyColour(x, y, s); });
            }
            XUngrabServer(client.display());
            // Sends the ungrab and waits until the server has handled it. An ungrab left in the
            // client's buffer would keep the recorder shut out during the wait for its frame.
            XSync(client.display(), False);
            waitForFrameAfter(before);
        }
        if (!recorder.stopAndWait()) {
            s_why = "the recording did not stop";
            return;
        }
        // The tests use the project as read back from disk, not the recorder's own document, so
        // saving and loading are part of what they check.
        auto loaded = std::make_unique<kv::glimpser>();
        if (!loaded->load(s_dir->path() / "take.kvr")) {
            s_why = "the recorded project did not load";
            return;
        }
        s_project = loaded.release();
    }

    static std::unique_ptr<kv::glimpser> copy() { return s_project->clone(); }

    // The times at which the movie may show something new, and between them.
    static std::vector<uint32_t> probeTimes(const kv::glimpser& doc)
    {
        // Frames are at the earliest about 100 apart by the interval set in record(), so time + 50
        // looks between a frame and the next: a frame at 400 gives 400 and 450.
        std::vector<uint32_t> out;
        for (const auto& f : doc.frames) {
            out.push_back(f->time);
            out.push_back(f->time + 50);
        }
        return out;
    }

    static inline kv::glimpser* s_project = nullptr;
    static inline kvtest::TempDir* s_dir = nullptr;
    static inline std::string s_why;
    static inline kv::DocumentObjectsFactory s_previousFactory;
    static inline kv::ChangeFinder s_previousFinder;
};

TEST_F(RecordedMovie, RecompressionKeepsEveryPictureAndSurvivesASave)
{
    // One frame for the first picture and one for each of the five steps.
    ASSERT_GE(s_project->frames.size(), 6u);
    auto doc = copy();
    ASSERT_TRUE(doc->recompress_frames(nullptr));
    // The times come from the untouched project, so a frame moved or lost by the recompression
    // shows as a difference.
    for (uint32_t t : probeTimes(*s_project))
        EXPECT_EQ(kvtest::maxChannelDifference(pictureAt(*doc, t).get(), pictureAt(*s_project, t).get()), 0)
            << t;

    // A folder of its own keeps the save from overwriting the take.kvr that the suite recorded.
    kvtest::TempDir saved;
    doc->folder = saved.path().string();
    ASSERT_TRUE(doc->save());
    kv::glimpser again;
    ASSERT_TRUE(again.load(saved.path() / "take.kvr"));
    ASSERT_EQ(again.frames.size(), s_project->frames.size());
    for (uint32_t t : probeTimes(*s_project))
        EXPECT_EQ(kvtest::maxChannelDifference(pictureAt(again, t).get(), pictureAt(*s_project, t).get()), 0)
            << t;
}

TEST_F(RecordedMovie, SplitAndMergeGiveBackEveryPictureSampleAndObject)
{
    // With 0 the split returns the late part and leaves the early one in `doc`; with 1 it is the
    // other way round. `early` and `late` hide this from the checks below.
    for (int former : { 0, 1 }) {
        SCOPED_TRACE(former);
        auto doc = copy();
        const uint32_t p = doc->frames[doc->frames.size() / 2]->time;
        std::unique_ptr<kv::glimpser> part = doc->split(p, former);
        ASSERT_TRUE(part);
        kv::glimpser& early = former ? *part : *doc;
        kv::glimpser& late = former ? *doc : *part;
        for (uint32_t t : probeTimes(*s_project)) {
            // The split time itself belongs to the early part: a frame's picture is looked for
            // only after its time, so at p the movie still shows the one before.
            const kv::glimpser& holder = t <= p ? early : late;
            EXPECT_EQ(
                kvtest::maxChannelDifference(pictureAt(holder, t).get(), pictureAt(*s_project, t).get()), 0)
                << t;
        }
        // Counted before the merge, which changes `early`.
        const size_t objects = early.objects->objectCount() + late.objects->objectCount();
        ASSERT_TRUE(early.merge(late, 0));
        EXPECT_EQ(early.track.samples.size(), s_project->track.samples.size());
        EXPECT_EQ(early.objects->objectCount(), objects);
        for (uint32_t t : probeTimes(*s_project)) {
            // The merge puts the late part 200 later than it was. With p = 800, time 750 stays
            // 750, while 800 is looked up at 1000 and 850 at 1050.
            const uint32_t merged = t < p ? t : t + 200;
            EXPECT_EQ(
                kvtest::maxChannelDifference(pictureAt(early, merged).get(), pictureAt(*s_project, t).get()),
                0)
                << t;
        }
    }
}

TEST_F(RecordedMovie, CutLeavesThePicturesOnBothSidesOfTheSpan)
{
    auto doc = copy();
    const uint32_t start = doc->start_time;
    // From just after the second frame to just after the fourth.
    const uint32_t from = doc->frames[1]->time - start + 50, to = doc->frames[3]->time - start + 50;
    // The span is given relative to start_time. With frames at 0, 400, 800, 1200 and 1600 and a
    // start of 0 it runs from 450 to 1250, so d is 800 and the frames at 800 and 1200 fall out.
    const uint32_t d = to - from;
    ASSERT_TRUE(doc->cut_time_span(from, to, nullptr, nullptr));
    EXPECT_EQ(doc->frames.size(), s_project->frames.size() - 2);
    EXPECT_EQ(doc->end_time, s_project->end_time - d);
    const uint32_t firstAfter = doc->frames[2]->time;
    for (uint32_t t : probeTimes(*doc)) {
        // In the same example the frame from 1600 now stands at 800, which is firstAfter. Times up
        // to 450 are unchanged, from there to 800 the picture before the cut stays, and 850 shows
        // what 1650 showed.
        const uint32_t original = t <= start + from ? t : t <= firstAfter ? start + from : t + d;
        EXPECT_EQ(
            kvtest::maxChannelDifference(pictureAt(*doc, t).get(), pictureAt(*s_project, original).get()), 0)
            << t;
    }
}

TEST_F(RecordedMovie, ResizeShowsTheOriginalScaledBySmoothSampling)
{
    auto doc = copy();
    const int w = kArea.width() / 2, h = kArea.height() / 2;
    ASSERT_TRUE(doc->resize(w, h, true, nullptr));
    // The position is scaled with the size: (40, 30) becomes (20, 15), and 320 × 240 becomes 160 ×
    // 120.
    EXPECT_EQ(doc->capture_rect, (Rect { 20, 15, 20 + w, 15 + h }));
    for (uint32_t t : probeTimes(*s_project)) {
        kv::SurfacePtr original = pictureAt(*s_project, t);
        ASSERT_TRUE(original);
        // The expected picture is the whole composed original scaled once. No difference is
        // allowed, so seams between separately scaled blocks would fail.
        kv::SurfacePtr want = kv::surface_resize_smooth(*original, w, h);
        EXPECT_EQ(kvtest::maxChannelDifference(pictureAt(*doc, t).get(), want.get()), 0) << t;
    }
    // Walks both sample lists in step, which relies on the resize keeping one sample for each
    // original one, in order. The halves are integer divisions: 101 becomes 50.
    auto o = s_project->track.samples.begin();
    for (const kv::mouse_item& s : doc->track.samples) {
        EXPECT_EQ(s.x, o->x / 2);
        EXPECT_EQ(s.y, o->y / 2);
        ++o;
    }
}

} // namespace

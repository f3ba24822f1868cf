#include "views/view_core.h"

#include "core/document/frame_picture.h"
#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"

#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "support/damaged_block.h"
#include "support/fake_app_services.h"
#include "view_test_recording.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using kv::ViewCore;

// Seeks to each time in turn and compares the screen image with every frame
// up to that time painted in order.
void expectSeeksMatchReference(kv::glimpser& doc, const std::vector<uint32_t>& times, const std::string& what)
{
    std::vector<uint32_t> absolute;
    for (uint32_t t : times)
        absolute.push_back(doc.start_time + t);
    const auto expected = kvtest::referencePictures(doc, absolute);
    ViewCore core;
    ASSERT_TRUE(core.Attach(&doc));
    for (uint32_t t : times) {
        core.Seek(t);
        ASSERT_EQ(core.screen().image(), expected.at(doc.start_time + t)) << what << " at " << t;
    }
}

TEST(ViewCoreSeek, ScreenImageEqualsEveryFrameUpToTheTimePaintedInOrder)
{
    struct Case {
        const char* what;
        kvtest::SyntheticOptions options;
    };
    std::vector<Case> cases;
    {
        kvtest::SyntheticOptions o;
        o.frames = 700;
        o.maxSide = 40;
        o.maxBlocks = 4;
        cases.push_back({ "small overlapping blocks", o });
    }
    {
        kvtest::SyntheticOptions o;
        o.frames = 400;
        o.seed = 5;
        o.fullFirstFrame = false; // parts stay unpainted for a while
        o.switchedOffEvery = 9;
        cases.push_back({ "no full first frame, switched-off frames", o });
    }
    for (const Case& c : cases) {
        auto doc = kvtest::syntheticRecording(c.options);
        const uint32_t length = uint32_t(c.options.frames) * 100;
        std::mt19937 rng(c.options.seed);
        std::vector<uint32_t> times;
        for (int i = 0; i < 40; ++i) {
            const uint32_t t = std::uniform_int_distribution<uint32_t>(0, length + 500)(rng);
            times.push_back(t);
            // Short steps forward after a jump, and one back.
            times.push_back(t + 100);
            times.push_back(t + 350);
            times.push_back(t > 250 ? t - 250 : 0);
        }
        expectSeeksMatchReference(*doc, times, c.what);
    }
}

TEST(ViewCoreSeek, FrameInForceAndRedrawOnlyWhenTheEntryChanges)
{
    kvtest::SyntheticOptions o;
    o.frames = 10; // frames at 0, 100, ... 900 ms from the start
    auto doc = kvtest::syntheticRecording(o);
    doc->start_time = o.startTime - 300; // the first frame comes 300 ms into the movie
    ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    struct Case {
        uint32_t t;
        int frame;
    };
    const Case cases[] = { { 0, 0 }, { 300, 0 }, { 450, 1 }, { 500, 2 }, { 1200, 9 }, { 99999, 9 } };
    for (const Case& c : cases) {
        core.Seek(c.t);
        EXPECT_EQ(core.currentFrame(), c.frame) << c.t;
    }
    core.Seek(420);
    const uint64_t decoded = core.screen().decodedBlocks();
    EXPECT_FALSE(core.Seek(480)); // the same frame
    EXPECT_EQ(core.screen().decodedBlocks(), decoded);
    EXPECT_TRUE(core.Seek(510));
    EXPECT_GT(core.screen().decodedBlocks(), decoded);
}

TEST(ViewCoreSeek, ABlockThatDoesNotDecodeEndsItsFrameOnly)
{
    kvtest::SyntheticOptions o;
    o.frames = 3;
    o.maxBlocks = 1;
    auto doc = kvtest::syntheticRecording(o);
    kv::rect_item& broken = *doc->frames[1];
    broken.count = 3;
    broken.kinds[1] = kv::BLOCK_PACKED;
    broken.rects[1] = { 0, 0, 50, 50 };
    broken.data[1] = { 10, 24, 0, 0, 1, 2, 3 }; // a header cut short
    broken.kinds[2] = kv::BLOCK_PACKED;
    broken.rects[2] = { 60, 60, 70, 70 };
    broken.data[2] = kvtest::packedBlock(10, 10, 77);
    ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    for (uint32_t t : { 100u, 200u, 0u, 150u }) {
        core.Seek(t);
        EXPECT_EQ(core.screen().image(), kvtest::referencePicture(*doc, doc->start_time + t)) << t;
    }
}

// Opening a project reads only its blocks' headers, so damage inside a
// block's packed data shows first when the view draws it: its place keeps
// the picture before it, and the user is told once while the project is
// open (a posted box: the view may hold its locks), however often it shows.
TEST(ViewCoreSeek, ABlockWhosePackedDataIsDamagedIsReportedOnce)
{
    kvtest::FakeAppServices app;
    kvtest::ScopedAppServices scoped(app);
    kvtest::SyntheticOptions o;
    o.frames = 4;
    o.maxBlocks = 1;
    auto doc = kvtest::syntheticRecording(o);
    doc->SetCaptureOutputPaths("movie", "/projects");
    std::vector<uint8_t>& data = doc->frames[2]->data[0];
    kvtest::damagePackedStream(data);
    ASSERT_EQ(kv::lossless_decode(data), nullptr);
    ASSERT_TRUE(kv::block_is_whole(*doc->frames[2], 0));

    ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    EXPECT_EQ(app.boxCount(), 0u) << "nothing is wrong before the block shows";
    for (uint32_t t : { 100u, 200u, 300u, 0u, 250u, 200u }) {
        core.Seek(t);
        EXPECT_EQ(core.screen().image(), kvtest::referencePicture(*doc, doc->start_time + t)) << t;
    }
    EXPECT_EQ(app.boxTexts(),
        std::vector<std::string> { "There are some errors in the file. Part of the data might be lost.\n"
                                   "/projects/movie.kvr\n"
                                   "A picture in the movie could not be unpacked: the picture before it "
                                   "shows in its place." });
}

TEST(ViewCore, AttachRefusesCaptureAreasOver9000Pixels)
{
    struct Case {
        kv::Rect capture;
        bool ready;
    };
    const Case cases[] = {
        { { 0, 0, 9000, 1 }, true },
        { { 0, 0, 1, 9000 }, true },
        { { 0, 0, 9001, 1 }, false },
        { { 5, 0, 6, 9001 }, false },
    };
    for (const Case& c : cases) {
        kv::glimpser doc;
        doc.capture_rect = c.capture;
        ViewCore core;
        EXPECT_EQ(core.Attach(&doc), c.ready);
        EXPECT_EQ(core.IsReady(), c.ready);
        EXPECT_EQ(core.document(), &doc); // kept either way
    }
    ViewCore core;
    EXPECT_FALSE(core.Attach(nullptr));
}

TEST(ViewCore, EightBitRecordingsGetAPalette)
{
    for (int depth : { 8, 24 }) {
        kv::glimpser doc;
        doc.capture_rect = { 0, 0, 16, 16 };
        auto frame = std::make_unique<kv::rect_item>();
        frame->count = 1;
        frame->kinds[0] = kv::BLOCK_PACKED;
        frame->rects[0] = doc.capture_rect;
        frame->data[0] = kvtest::packedBlock(16, 16, 9, depth);
        doc.frames.push_back(std::move(frame));
        ViewCore core;
        ASSERT_TRUE(core.Attach(&doc));
        EXPECT_EQ(core.screen().hasPalette(), depth == 8) << depth;
        EXPECT_EQ(core.screen().image(), kvtest::referencePicture(doc, 0)) << depth;
    }
}

TEST(ViewCore, SteppingEndsAndRangeCut)
{
    kvtest::SyntheticOptions o;
    o.frames = 5; // frames at 0..400 ms, samples 50 ms after each
    auto doc = kvtest::syntheticRecording(o);
    ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    EXPECT_TRUE(core.IsAtStart());
    EXPECT_EQ(core.StepForwardTarget(), 50u);
    EXPECT_EQ(core.StepBackwardTarget(), 0u); // the start
    core.Seek(450);
    EXPECT_TRUE(core.IsAtEnd());
    EXPECT_EQ(core.StepForwardTarget(), 500u); // the document's end
    EXPECT_EQ(core.StepBackwardTarget(), 400u);
    EXPECT_EQ(core.EndTarget(), std::optional<uint32_t>(450u));

    // Frames 1..2 inside 100..250: entries of frame 1 and frame 3.
    ViewCore::RangeCut cut = core.TimeRangeCut(100, 250);
    ASSERT_TRUE(cut.valid);
    EXPECT_EQ(cut.first, core.index().EntryFrames(*doc, 1));
    EXPECT_EQ(cut.last, core.index().EntryFrames(*doc, 3));
    // A span reaching past the last frame has no frame after it.
    EXPECT_FALSE(core.TimeRangeCut(300, 900).valid);

    doc->track.samples.clear();
    core.Seek(100); // a track changed behind the view's back is read again
    EXPECT_EQ(core.currentSample(), -1);
    EXPECT_FALSE(core.EndTarget()); // no samples: the position stays

    // Frames removed without attaching the document again.
    doc->frames.resize(2);
    core.Seek(400);
    EXPECT_EQ(core.currentFrame(), 1);
    EXPECT_EQ(core.screen().image(), kvtest::referencePicture(*doc, doc->start_time + 400));
}

TEST(ViewCore, HitTestsFindTheTopObjectAndNearbyPointerSamples)
{
    const auto previous = kv::setDocumentObjectsFactory({});
    kv::installProjectObjects();
    kvtest::SyntheticOptions o;
    o.frames = 30; // samples at 50, 150, ... ms
    auto doc = kvtest::syntheticRecording(o);
    kv::setDocumentObjectsFactory(previous);
    auto& shapes = kv::projectObjectsOf(*doc)->Shapes().objects;
    auto add = [&](int32_t from, int32_t to, int scene) {
        auto s = std::make_unique<kv::Shap>(doc->start_time + from, doc->start_time + to);
        s->x1 = 10, s->y1 = 10, s->x2 = 50, s->y2 = 50;
        s->scene = scene;
        kv::Shap* raw = s.get();
        shapes.push_back(std::move(s)); // each below the ones before
        return raw;
    };
    kv::Shap* top = add(1000, 2000, 0);
    kv::Shap* below = add(0, 3000, 0);
    add(0, 3000, 1); // another scene
    ViewCore core;
    ASSERT_TRUE(core.Attach(doc.get()));
    const kv::Point origin = core.transform({}).Origin(); // (16, 16) for a capture at (0, 0)
    core.Seek(500);
    EXPECT_EQ(core.HitTestObject({ 30, 30 }, origin), below);
    core.Seek(1500);
    EXPECT_EQ(core.HitTestObject({ 30, 30 }, origin), top);
    EXPECT_EQ(core.HitTestObject({ 80, 80 }, origin), nullptr);
    top->visible = 0;
    EXPECT_EQ(core.HitTestObject({ 30, 30 }, origin), below);

    // Sample i sits alone at (10 + 30 × (i mod 10), 10 + 30 × (i div 10)).
    int n = 0;
    for (kv::mouse_item& m : doc->track.samples) {
        m.x = int16_t(10 + 30 * (n % 10));
        m.y = int16_t(10 + 30 * (n / 10));
        ++n;
    }
    core.showTrack = true;
    core.Seek(400); // the sample at 350 ms is current
    const int current = core.currentSample();
    ASSERT_EQ(current, 3);
    auto hitAt = [&](int i, int dx, int dy) {
        const kv::mouse_item& m = *core.sample(i);
        return core.HitTestCursorPoint({ origin.x + m.x + dx, origin.y + m.y + dy }, origin);
    };
    const auto hit = hitAt(current, 2, -3);
    EXPECT_EQ(hit.index, current);
    EXPECT_EQ(hit.previous, current - 1);
    EXPECT_EQ(hit.next, current + 1);
    EXPECT_EQ(hitAt(current, 3, 0).index, -1); // the square ends 3 pixels right
    EXPECT_EQ(hitAt(current + 20, 0, 0).index, current + 20); // 2 s later
    EXPECT_EQ(hitAt(current + 21, 0, 0).index, -1);
    EXPECT_EQ(hitAt(current - 1, 0, 0).index, -1); // before the current sample
    core.showTrack = false;
    EXPECT_EQ(core.HitTestCursorPoint(
                      { origin.x + core.sample(current)->x, origin.y + core.sample(current)->y }, origin)
                  .index,
        -1);
}

} // namespace

#include "views/crop/crop_movie.h"

#include "../view_test_recording.h"
#include "core/document/glimpser.h"
#include "support/widget_test_app.h"
#include "views/view_composer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using kv::Rect;

// The blocks a frame shows: their rectangles and data.
struct ShownBlocks {
    uint32_t time = 0;
    std::vector<Rect> rects;
    std::vector<std::vector<uint8_t>> data;
    explicit ShownBlocks(const kv::rect_item& f)
        : time(f.time)
        , rects(f.rects.begin(), f.rects.begin() + f.count)
        , data(f.data.begin(), f.data.begin() + f.count)
    {
    }
    friend bool operator==(const ShownBlocks&, const ShownBlocks&) = default;
};

// A recording whose later frames change small blocks all over the capture
// area, some of them reaching past it.
std::unique_ptr<kv::glimpser> recording(Rect capture, Rect movie)
{
    kvtest::SyntheticOptions o;
    o.capture = capture;
    o.frames = 40;
    o.seed = 5;
    auto doc = kvtest::syntheticRecording(o);
    doc->canvas_rect = movie;
    doc->control_bar_style = 0;
    return doc;
}

// The frame changes one block outside the crop below.
kv::rect_item& changeOnlyOutsideTheCrop(kv::rect_item& frame)
{
    frame.count = 1;
    frame.rects[0] = Rect::fromSize(110, 60, 20, 20);
    frame.data[0] = kvtest::packedBlock(20, 20, 99);
    return frame;
}

TEST(CropMovie, CutsBlocksDropsEmptyFramesAndKeepsTheRest)
{
    auto doc = recording({ 100, 50, 420, 290 }, { 100, 50, 420, 290 });
    // One frame changes only outside the crop; it goes with its time.
    kv::rect_item& outside = changeOnlyOutsideTheCrop(*doc->frames[7]);
    const size_t framesBefore = doc->frames.size();
    const auto samplesBefore = doc->track.samples;

    const Rect crop { 40, 30, 240, 200 }; // movie pixels
    std::string error;
    auto cropped = kv::CropMovie(crop, doc.get(), &error);
    ASSERT_TRUE(cropped) << error;
    const Rect screen = crop.translated(100, 50);
    EXPECT_EQ(cropped->canvas_rect, screen);
    EXPECT_EQ(cropped->capture_rect, screen);
    EXPECT_LT(cropped->frames.size(), framesBefore);
    for (const auto& frame : cropped->frames) {
        EXPECT_NE(frame->time, outside.time);
        ASSERT_GT(frame->count, 0);
        for (int i = 0; i < frame->count; ++i)
            EXPECT_TRUE(screen.contains(frame->rects[size_t(i)])) << frame->time;
    }
    // The pointer keeps its screen positions and times; the original is untouched.
    ASSERT_EQ(cropped->track.samples.size(), samplesBefore.size());
    EXPECT_EQ(std::next(cropped->track.samples.begin(), 3)->x, std::next(samplesBefore.begin(), 3)->x);
    EXPECT_EQ(doc->frames.size(), framesBefore);
    EXPECT_EQ(doc->capture_rect, (Rect { 100, 50, 420, 290 }));
}

// A frame switched off keeps what of it lies inside the crop, still off, to
// be switched on again; one that changed only what the crop cuts away goes.
TEST(CropMovie, AFrameSwitchedOffStaysOffWithItsBlocksCut)
{
    auto doc = recording({ 100, 50, 420, 290 }, { 100, 50, 420, 290 });
    kv::rect_item& outside = changeOnlyOutsideTheCrop(*doc->frames[7]);
    const Rect crop { 40, 30, 240, 200 };
    const auto on = kv::CropMovie(crop, doc.get());
    ASSERT_TRUE(on);
    // A frame that keeps blocks in the crop.
    const auto kept = std::find_if(on->frames.begin() + 8, on->frames.end(),
        [&](const auto& f) { return f->time > outside.time && f->count > 1; });
    ASSERT_NE(kept, on->frames.end());
    const ShownBlocks want(**kept);
    for (auto& frame : doc->frames)
        if (frame->time == want.time || frame.get() == &outside)
            frame->switchOff();

    auto cropped = kv::CropMovie(crop, doc.get());
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->frames.size(), on->frames.size()) << "the frame outside goes, on or off";
    const auto off = std::find_if(
        cropped->frames.begin(), cropped->frames.end(), [&](const auto& f) { return f->time == want.time; });
    ASSERT_NE(off, cropped->frames.end());
    EXPECT_TRUE((*off)->isOff());
    EXPECT_EQ((*off)->count, 0);
    ASSERT_TRUE((*off)->switchOn());
    EXPECT_EQ(ShownBlocks(**off), want);
}

TEST(CropMovie, CroppedPicturesEqualTheCroppedPicturesOfTheOriginal)
{
    kvtest::widgetTestApp();
    auto doc = recording({ 0, 0, 320, 240 }, { 0, 0, 320, 240 });
    const Rect crop { 37, 21, 251, 190 };
    // The pointer stays well inside the crop, so that it shows whole in both.
    int i = 0;
    for (auto& sample : doc->track.samples) {
        sample.x = int16_t(60 + (i * 37) % 150);
        sample.y = int16_t(40 + (i * 23) % 100);
        ++i;
    }
    auto cropped = kv::CropMovie(crop, doc.get());
    ASSERT_TRUE(cropped);
    const kv::Size client { 400, 300 };
    for (uint32_t t : { 0u, 100u, 700u, 800u, 1500u, 2300u, 3900u }) {
        const QImage before = kv::ComposeViewImage(*doc, t, 100, client, {}, true);
        const QImage after = kv::ComposeViewImage(*cropped, t, 100, client, {}, true);
        ASSERT_FALSE(before.isNull());
        ASSERT_FALSE(after.isNull());
        const QImage expected = before.copy(16 + crop.left, 16 + crop.top, crop.width(), crop.height());
        const QImage got = after.copy(16, 16, crop.width(), crop.height());
        int diff = 0, fx = -1, fy = -1;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if ((got.pixel(x, y) | 0xFF000000u) != (expected.pixel(x, y) | 0xFF000000u) && diff++ == 0) {
                    fx = x;
                    fy = y;
                }
        EXPECT_EQ(diff, 0) << "t = " << t << ", first at " << fx << "," << fy;
    }
}

// A pointer recorded beyond the cropped movie's edge shows only over the
// movie, as the exported movies show it: the work area beside it stays as it
// is without the pointer.
TEST(CropMovie, PointerBeyondTheCroppedEdgeStaysInsideTheMovie)
{
    kvtest::widgetTestApp();
    auto doc = recording({ 0, 0, 320, 240 }, { 0, 0, 320, 240 });
    const Rect crop { 37, 21, 251, 190 };
    struct Place {
        const char* edge;
        int x, y;
    };
    const Place places[] = {
        { "right", crop.right - 4, 100 },
        { "bottom", 120, crop.bottom - 4 },
        { "beyond the right", crop.right + 20, 100 },
    };
    const kv::Size client { 400, 300 };
    const Rect movieOnClient = Rect::fromSize(16, 16, crop.width(), crop.height());
    for (const Place& place : places) {
        for (auto& sample : doc->track.samples) {
            sample.x = int16_t(place.x);
            sample.y = int16_t(place.y);
        }
        auto cropped = kv::CropMovie(crop, doc.get());
        ASSERT_TRUE(cropped);
        const QImage with = kv::ComposeViewImage(*cropped, 800, 100, client, {}, true);
        const QImage without = kv::ComposeViewImage(*cropped, 800, 100, client, {}, false);
        ASSERT_FALSE(with.isNull());
        int inside = 0, outside = 0;
        for (int y = 0; y < client.cy; ++y)
            for (int x = 0; x < client.cx; ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ++(movieOnClient.contains(kv::Point { x, y }) ? inside : outside);
        EXPECT_EQ(outside, 0) << place.edge;
        if (movieOnClient.contains(kv::Point { place.x - crop.left + 16, place.y - crop.top + 16 })) {
            EXPECT_GT(inside, 0) << place.edge << ": the part inside shows";
        }
    }
}

TEST(CropMovie, RectanglesThatLeaveNothingAreRefused)
{
    auto doc = recording({ 0, 0, 320, 240 }, { 0, 0, 320, 240 });
    const Rect cases[] = {
        { 200, 30, 100, 200 }, // left edge dragged past the right one
        { 10, 150, 300, 100 }, // top edge below the bottom one
        { 50, 50, 50, 200 }, // no width
        { 320, 0, 400, 240 }, // beside the movie
    };
    for (const Rect& r : cases) {
        std::string error;
        EXPECT_EQ(kv::CropMovie(r, doc.get(), &error), nullptr) << r.left << "," << r.top;
        EXPECT_EQ(error, kv::EmptyCropMessage());
    }
    EXPECT_EQ(kv::CropMovie({ 0, 0, 10, 10 }, nullptr), nullptr);
}

TEST(CropMovie, WholeMovieCropCutsTheCaptureDownToTheMovie)
{
    // The movie shows only a part of the recording: cropping without moving
    // an edge keeps the movie and drops what lay outside it.
    auto doc = recording({ 0, 0, 320, 240 }, { 20, 10, 300, 200 });
    auto cropped = kv::CropMovie({ 0, 0, 280, 190 }, doc.get());
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->canvas_rect, (Rect { 20, 10, 300, 200 }));
    EXPECT_EQ(cropped->capture_rect, (Rect { 20, 10, 300, 200 }));
}

} // namespace

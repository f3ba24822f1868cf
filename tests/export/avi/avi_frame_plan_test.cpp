#include "export/avi/avi_frame_plan.h"
#include "export/avi/codec_catalog.h"
#include "export/avi/export_avi.h"
#include "export/avi/movie_frame_composer.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(AviFramePlan, FitsTheCaptureIntoTheCompressorsSize)
{
    // want: the video's size; source: the part of the capture it shows.
    struct Case {
        Size capture;
        CompressorItem compressor;
        Size want;
        Size source;
    };
    CompressorItem uncompressed;
    CompressorItem small { "mpeg4", "", 800, 600, false, false };
    CompressorItem smallEven { "mpeg4", "", 800, 600, true, true };
    CompressorItem evenOnly { "mpeg4", "", 1280, 1024, true, true };
    CompressorItem cinepak { "cinepak", "", 1280, 1024, false, false };
    CompressorItem none { "x", "", 0, 0, true, true };
    const Case cases[] = {
        { { 1000, 700 }, small, { 800, 560 }, { 1000, 700 } }, // the width limits
        { { 700, 1000 }, small, { 420, 600 }, { 700, 1000 } }, // the height limits
        { { 801, 601 }, uncompressed, { 801, 601 }, { 801, 601 } },
        // The odd column and row are cut off, nothing is scaled.
        { { 801, 601 }, evenOnly, { 800, 600 }, { 800, 600 } },
        { { 801, 601 }, cinepak, { 800, 600 }, { 800, 600 } }, // cells of 4 whatever it answers
        { { 803, 48 }, cinepak, { 800, 48 }, { 800, 48 } },
        // Scaled by 2/3 to 800 x 533, rounded to 800 x 532: the cut row is
        // one and a half capture rows.
        { { 1200, 800 }, smallEven, { 800, 532 }, { 1200, 798 } },
        { { 3, 3 }, evenOnly, { 0, 0 }, { 0, 0 } }, // nothing left
        { { 640, 480 }, none, { 0, 0 }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FittedAviSize(c.capture, c.compressor), c.want) << c.capture.cx << "x" << c.capture.cy;
        EXPECT_EQ(AviSourceSize(c.capture, c.compressor), c.source) << c.capture.cx << "x" << c.capture.cy;
    }
}

TEST(AviFramePlan, CentresTheFittedRectangle)
{
    EXPECT_EQ(FitRectKeepAspect({ 0, 0, 800, 600 }, { 0, 0, 1000, 700 }), (Rect { 0, 20, 800, 580 }));
    EXPECT_EQ(FitRectKeepAspect({ 10, 0, 810, 600 }, { 0, 0, 400, 600 }), (Rect { 210, 0, 610, 600 }));
}

TEST(AviFramePlan, EmitsTenFramesASecondForTheWholeMovieAsTheEditorShowsThem)
{
    using Steps = std::vector<AviFrameStep>;
    // A recorded frame shows from its own time on, as in the editing view.
    EXPECT_EQ(AviFrameLoop({ 0, 100, 200 }, 0, 300), (Steps { { 0, 1 }, { 100, 2 }, { 200, 3 } }));
    // The movie goes on after the last recorded frame (objects, pointer) and
    // the frame between two steps shows from the next step.
    EXPECT_EQ(AviFrameLoop({ 0, 150 }, 0, 500),
        (Steps { { 0, 1 }, { 100, 1 }, { 200, 2 }, { 300, 2 }, { 400, 2 } }));
    // Before the first recorded frame the view shows it already.
    EXPECT_EQ(AviFrameLoop({ 300, 600 }, 100, 700),
        (Steps { { 100, 1 }, { 200, 1 }, { 300, 1 }, { 400, 1 }, { 500, 1 }, { 600, 2 } }));
    // A movie of no length still has its one picture; a length that is no
    // multiple of 100 ms is rounded up.
    EXPECT_EQ(AviFrameLoop({ 500 }, 500, 500), (Steps { { 500, 1 } }));
    EXPECT_EQ(AviFrameLoop({ 50 }, 50, 260).size(), 3u);
    EXPECT_TRUE(AviFrameLoop({}, 0, 1000).empty());
    // Times at the clock's end do not wrap around.
    EXPECT_EQ(AviFrameLoop({ 0xFFFFFF00u }, 0xFFFFFF00u, 0xFFFFFFFFu).size(), 3u);
}

TEST(AviFramePlan, ProbesTheLargestSizeAndTheOddSizes)
{
    CompressorItem item;
    EXPECT_TRUE(ProbeCompressorSizes(item, [](int w, int) { return w == 1280; }));
    EXPECT_EQ(item.max_width, 1280);
    EXPECT_EQ(item.max_height, 1024);
    EXPECT_TRUE(item.refuses_odd_width);
    EXPECT_TRUE(item.refuses_odd_height);

    EXPECT_TRUE(ProbeCompressorSizes(item, [](int w, int h) { return w <= 800 && (w != 65 || h != 48); }));
    EXPECT_EQ(item.max_width, 800);
    EXPECT_EQ(item.max_height, 600);
    EXPECT_TRUE(item.refuses_odd_width);
    EXPECT_FALSE(item.refuses_odd_height);

    EXPECT_FALSE(ProbeCompressorSizes(item, [](int, int) { return false; }));
}

TEST(AviFramePlan, ListsUncompressedFirstAndOnlyEncodersThatOpen)
{
    const auto& list = CompressorList();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].description, "Uncompressed RGB");
    EXPECT_TRUE(list[0].encoder.empty());
    EXPECT_EQ(list[0].max_width, 1280);
    bool mpeg4 = false;
    for (const CompressorItem& c : list) {
        EXPECT_GT(c.max_width, 0) << c.encoder;
        mpeg4 = mpeg4 || c.encoder == "mpeg4";
    }
    EXPECT_TRUE(mpeg4);
    EXPECT_EQ(&CompressorList(), &list); // probed once
}

TEST(AviFramePlan, InterpolatesThePointerAndClampsTheQuality)
{
    const Point n { 200, 300 };
    EXPECT_EQ(InterpolatePointer({ 100, 100 }, 0, &n, 400, 100), (Point { 125, 150 }));
    EXPECT_EQ(InterpolatePointer({ 100, 100 }, 0, nullptr, 0, 100), (Point { 100, 100 }));
    EXPECT_EQ(InterpolatePointer({ 100, 100 }, 400, &n, 400, 400), (Point { 100, 100 }));
    EXPECT_EQ(ClampAviQuality(150), 100);
    EXPECT_EQ(ClampAviQuality(-3), 0);
    EXPECT_EQ(ClampAviQuality(40), 40);
}

} // namespace
} // namespace kv

#include "export/avi/avi_frame_plan.h"
#include "export/avi/codec_catalog.h"
#include "export/avi/export_avi.h"
#include "export/avi/movie_frame_composer.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(AviFramePlan, FitsTheCaptureIntoTheCompressorsSize)
{
    struct Case {
        Size capture;
        CompressorItem compressor;
        Size want;
    };
    CompressorItem uncompressed;
    CompressorItem small { "mpeg4", "", 800, 600, false, false };
    CompressorItem evenOnly { "mpeg4", "", 1280, 1024, true, true };
    CompressorItem cinepak { "cinepak", "", 1280, 1024, false, false };
    CompressorItem none { "x", "", 0, 0, true, true };
    const Case cases[] = {
        { { 1000, 700 }, small, { 800, 560 } }, // the width limits
        { { 700, 1000 }, small, { 420, 600 } }, // the height limits
        { { 801, 601 }, uncompressed, { 801, 601 } },
        { { 801, 601 }, evenOnly, { 800, 600 } },
        { { 801, 601 }, cinepak, { 800, 600 } }, // cells of 4 whatever it answers
        { { 3, 3 }, evenOnly, { 0, 0 } }, // nothing left
        { { 640, 480 }, none, { 0, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittedAviSize(c.capture, c.compressor), c.want) << c.capture.cx << "x" << c.capture.cy;
}

TEST(AviFramePlan, CentresTheFittedRectangle)
{
    EXPECT_EQ(FitRectKeepAspect({ 0, 0, 800, 600 }, { 0, 0, 1000, 700 }), (Rect { 0, 20, 800, 580 }));
    EXPECT_EQ(FitRectKeepAspect({ 10, 0, 810, 600 }, { 0, 0, 400, 600 }), (Rect { 210, 0, 610, 600 }));
}

TEST(AviFramePlan, EmitsTenFramesASecondShowingEarlierRecordedFrames)
{
    using Steps = std::vector<AviFrameStep>;
    EXPECT_EQ(AviFrameLoop({ 0, 100, 200 }, 0), (Steps { { 0, 1 }, { 100, 1 }, { 200, 2 }, { 300, 3 } }));
    EXPECT_EQ(AviFrameLoop({ 500 }, 500), (Steps { { 500, 1 } }));
    // A gap repeats the picture; a first frame after the start is shown from
    // its own time and then at every step up to it.
    EXPECT_EQ(AviFrameLoop({ 300, 600 }, 100),
        (Steps { { 300, 1 }, { 200, 1 }, { 300, 1 }, { 400, 1 }, { 500, 1 }, { 600, 1 }, { 700, 2 } }));
    EXPECT_TRUE(AviFrameLoop({}, 0).empty());
    // Times at the clock's end stop rather than wrap around.
    EXPECT_EQ(AviFrameLoop({ 0xFFFFFF00u }, 0xFFFFFF00u).size(), 1u);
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

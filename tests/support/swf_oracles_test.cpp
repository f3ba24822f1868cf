/*
 * Feeds small movies to outside SWF tools and compares what the tools report with values known in
 * advance. The first test writes a movie by hand, parses it, then plays it and inspects the
 * pictures. The second lets ffmpeg write a movie and has it probed. Both work in a temporary
 * directory and end with input that must come back as not ok.
 */
#include "support/swf_oracles.h"

#include "support/run_process.h"
#include "support/swf_handmade.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

// A red 200x100 stage with one frame, seen by all three outside readers.
TEST(SwfOracles, RedStageParsesAndPlaysAtStageSize)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    TempDir dir;
    const auto swf = dir / "red.swf";
    writeBytes(swf, swfMovie(concat({ swfTag(9, { 0xFF, 0x00, 0x00 }), swfTag(1), swfTag(0) }), 1, 200, 100));

    SwfParserResult parsed = runSwfParser(swf);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.frameCount, 1);
    EXPECT_EQ(parsed.tagCounts["SetBackgroundColor"], 1);
    EXPECT_EQ(parsed.tagCounts["ShowFrame"], 1);

    SwfPlayResult played = playSwf(swf, { 200, 100 }, { 0, 200 });
    ASSERT_TRUE(played.ok) << played.error;
    EXPECT_NE(played.metadataJson.find("\"numFrames\":1"), std::string::npos) << played.metadataJson;
    for (const QImage& shot : played.images) {
        ASSERT_EQ(shot.size(), QSize(200, 100));
        // Wrong pixels are counted so that a bad picture gives one failure, not up to 20000.
        int notRed = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                notRed += shot.pixel(x, y) != qRgb(255, 0, 0);
        EXPECT_EQ(notRed, 0);
    }

    // A file swf-parser cannot take is a failure, not a crash or a skip.
    const auto junk = dir / "junk.swf";
    writeBytes(junk, { 'F', 'W', 'S' });
    EXPECT_FALSE(runSwfParser(junk).ok);
}

TEST(SwfOracles, FfprobeReadsScreenVideo)
{
    TempDir dir;
    const auto swf = dir / "v.swf";
    // 0.3 seconds at 10 frames per second make the 3 frames expected below.
    ProcessResult made = runProcess({ "ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
        "testsrc=size=64x48:rate=10", "-t", "0.3", "-c:v", "flashsv", swf.string() });
    // Not starting means a skip; starting and then failing is a test failure.
    if (!made.started)
        GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(made.ok()) << made.err;
    FfprobeResult probe = ffprobeStreams(swf);
    ASSERT_TRUE(probe.ok) << probe.error;
    EXPECT_EQ(probe.formatName, "swf");
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].codecName, "flashsv");
    EXPECT_EQ(probe.streams[0].width, 64);
    EXPECT_EQ(probe.streams[0].frames, 3);
    EXPECT_EQ(probe.streams[0].frameRate, 10.0);

    EXPECT_FALSE(ffprobeStreams(dir / "missing.swf").ok);
}

} // namespace
} // namespace kvtest

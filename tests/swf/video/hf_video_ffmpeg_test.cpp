// Screen Video streams decoded by ffmpeg must give back exactly the frames
// that were painted, frame count included.
#include "swf/video/hf_video.h"

#include "screen_scene.h"
#include "support/run_process.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"
#include "swf/video/video_stream_tag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace kv;
using kvtest::ScreenCanvas;

namespace {

struct Sequence {
    const char* name;
    int width, height, frames;
    void (*render)(ScreenCanvas&, int);
    // Paint only the rectangle that changed, as the export paints recorded
    // blocks; otherwise the whole picture every frame.
    bool paintChanges;
};

// The smallest rectangle holding every pixel that differs; empty when none.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// Scans all pixels and widens the bounds at every difference; both canvases must have the same
// size. Between frames 0 and 1 of the synthetic scene at 100 x 70 the rectangle moves from (10, 8)
// to (17, 13), which gives { 10, 8, 27, 22 }.
Box changedBox(const ScreenCanvas& a, const ScreenCanvas& b)
{
    // The bounds start inverted, so the first difference sets all four, and an x1 still at -1
    // means that none was found.
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t at = (size_t(y) * a.width + x) * 3;
            if (std::memcmp(&a.pixels[at], &b.pixels[at], 3) != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    return x1 < 0 ? Box {} : Box { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

void encode(const Sequence& s, const std::filesystem::path& path)
{
    ResetCharacterIds();
    HFStage stage;
    stage.rate = 10;
    stage.version = 7;
    // Stage sizes are in twips, 20 to the pixel: 100 pixels are 2000.
    stage.width = s.width * 20;
    stage.height = s.height * 20;
    HFVideo video;
    video.Init(s.width, s.height, 32, 32);
    video.AddToFrame(stage.GetFrame(0), stage);
    ScreenCanvas canvas(s.width, s.height), before(s.width, s.height);
    for (int n = 0; n < s.frames; ++n) {
        s.render(canvas, n);
        // Frame 0 is painted whole, as there is no earlier frame to compare with.
        if (s.paintChanges && n > 0) {
            const Box box = changedBox(before, canvas);
            if (box.w > 0)
                video.DrawImage(*kvtest::pictureOf(canvas, box.x, box.y, box.w, box.h), box.x, box.y);
        } else {
            video.DrawImage(*kvtest::pictureOf(canvas), 0, 0);
        }
        // Called even when nothing was painted, so that a static picture still takes up a frame
        // and the count matches.
        video.AddFrame(stage.GetFrame(uint32_t(n)));
        // Keeps this frame for the next comparison without copying it. The canvas is left with
        // older pixels, which the next render paints over in full.
        std::swap(canvas.pixels, before.pixels);
    }
    EXPECT_EQ(video.GetStreamTag().FrameCount(), s.frames);
    ASSERT_TRUE(stage.WriteMovie(path));
}

} // namespace

TEST(HFVideoFfmpeg, DecodesToThePaintedFrames)
{
    if (!kvtest::onPath("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const Sequence sequences[] = {
        { "100x70 moving rectangle, partial edge blocks", 100, 70, 12, kvtest::syntheticFrame, true },
        { "640x480 moving rectangle, static frames", 640, 480, 12, kvtest::syntheticFrame, true },
        { "1920x1080 desktop: window dragged, typing, static frames", 1920, 1080, 46, kvtest::desktopFrame,
            false },
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        kvtest::TempDir dir;
        const auto swf = dir / "video.swf", raw = dir / "video.bgr";
        encode(s, swf);
        // An ASSERT in encode() only leaves encode(), so the test has to stop here itself.
        if (HasFatalFailure())
            return;
        const kvtest::SwfFile file = kvtest::readSwfFile(swf.string());
        EXPECT_TRUE(file.ok());
        EXPECT_EQ(file.all<kvtest::SwfVideoFrame>().size(), size_t(s.frames));

        const kvtest::ProcessResult p = kvtest::runProcess({ "ffmpeg", "-v", "error", "-nostdin", "-i",
            swf.string(), "-f", "rawvideo", "-pix_fmt", "bgr24", "-y", raw.string() });
        ASSERT_TRUE(p.ok()) << p.err;
        const size_t frameBytes = size_t(s.width) * s.height * 3;
        // Raw bgr24 has no headers, so the size alone gives the frame count: 100 x 70 x 3 = 21000
        // bytes a frame, 252000 for twelve.
        EXPECT_EQ(std::filesystem::file_size(raw), frameBytes * s.frames) << "frame count";

        std::ifstream in(raw, std::ios::binary);
        ScreenCanvas expected(s.width, s.height);
        std::vector<uint8_t> decoded(frameBytes);
        // Frames are read and rendered one at a time, as the desktop sequence is about 286 MB when
        // decoded. The canvas is laid out like bgr24, top row first, so the bytes compare
        // directly.
        for (int n = 0; n < s.frames && in.read(reinterpret_cast<char*>(decoded.data()), frameBytes); ++n) {
            s.render(expected, n);
            const auto diff = std::mismatch(decoded.begin(), decoded.end(), expected.pixels.begin());
            if (diff.first != decoded.end()) {
                // Three bytes a pixel: at width 100, byte 1000 is in pixel 333, which is x 33, y
                // 3.
                const size_t pixel = size_t(diff.first - decoded.begin()) / 3;
                ADD_FAILURE() << "frame " << n << " differs first at x " << pixel % s.width << ", y "
                              << pixel / s.width;
            }
        }
    }
}

// JPEG bitmaps in a movie, decoded by ffmpeg, against the picture the JPEG
// was made from (measured 48.7 dB). The browser player's view of them is
// checked in hf_shape_player_test.
#include "swf/hf/hf_bitmap.h"

#include "jpeg_source.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_stage.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(HFBitmapJpeg, FfmpegDecodesTheJpegBitmap)
{
    if (!kvtest::onPath("cjpeg") || !kvtest::onPath("ffmpeg"))
        GTEST_SKIP() << "cjpeg or ffmpeg missing";
    ResetCharacterIds();
    kvtest::TempDir dir;
    const kvtest::JpegSource source = kvtest::MakeJpegSource(dir.path());
    ASSERT_FALSE(source.jpeg.empty());
    const int w = source.kWidth, h = source.kHeight;
    const auto* jpeg = source.jpeg.data();
    const auto length = uint32_t(source.jpeg.size());
    for (bool block : { false, true }) {
        HFStage stage;
        stage.width = w * 20;
        stage.height = h * 20;
        stage.version = 7;
        // A picture, and an export block, filling the stage.
        std::unique_ptr<HFBitmap> bitmap = block
            ? std::make_unique<HFBitmap_ex>(0, 0, w * 20 - 1, h * 20 - 1, w, h, jpeg, length)
            : std::make_unique<HFBitmap>(0, 0, w * 20 - 1, h * 20 - 1, w, h, jpeg, length);
        stage.GetFrame(0).AddObject(*bitmap);
        const auto path = dir / (block ? "block.swf" : "bitmap.swf");
        ASSERT_TRUE(stage.WriteMovie(path));
        const auto run = kvtest::runProcess({ "ffmpeg", "-v", "error", "-i", path.string(), "-frames:v", "1",
            "-f", "rawvideo", "-pix_fmt", "rgb24", "-" });
        ASSERT_TRUE(run.ok()) << run.err;
        const double psnr = kvtest::Psnr(std::vector<uint8_t>(run.out.begin(), run.out.end()), source.rgb);
        RecordProperty(block ? "psnr_block" : "psnr", std::to_string(psnr));
        EXPECT_GE(psnr, 35.0) << (block ? "export block" : "picture");
    }
}

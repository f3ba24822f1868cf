// JPEG bitmaps in a movie, decoded by ffmpeg and by the browser player,
// against the picture the JPEG was made from (JPEG bytes made by cjpeg at
// quality 95 without chroma subsampling: measured 48.7 dB in both).
#include "swf/hf/hf_bitmap.h"

#include "support/run_process.h"
#include "support/swf_oracles.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_stage.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace kv;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kW = 160, kH = 120;
constexpr double kMinPsnr = 35.0;

// A picture with smooth gradients and a few hard edges, RGB rows.
Bytes Picture()
{
    Bytes rgb(size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &rgb[(size_t(y) * kW + x) * 3];
            const bool box = x > 40 && x < 100 && y > 30 && y < 80;
            p[0] = box ? 230 : uint8_t(x * 255 / kW);
            p[1] = box ? 200 : uint8_t(y * 255 / kH);
            p[2] = uint8_t(128 + 100 * std::sin((x + y) / 15.0));
        }
    return rgb;
}

double Psnr(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = sum / double(a.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

class HFBitmapJpeg : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCharacterIds();
        if (!kvtest::onPath("cjpeg") || !kvtest::onPath("ffmpeg"))
            GTEST_SKIP() << "cjpeg or ffmpeg missing";
        source = Picture();
        const auto ppm = dir / "source.ppm";
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << kW << " " << kH << "\n255\n";
            out.write(reinterpret_cast<const char*>(source.data()), std::streamsize(source.size()));
        }
        const auto jpg = dir / "source.jpg";
        const auto made = kvtest::runProcess({ "cjpeg", "-quality", "95", "-sample", "1x1", "-outfile", jpg.string(), ppm.string() });
        ASSERT_TRUE(made.ok()) << made.err;
        jpeg = ReadAll(jpg);
        ASSERT_GT(jpeg.size(), 100u);
    }

    // A movie with the JPEG filling the stage, as a picture or an export block.
    std::filesystem::path Movie(bool block)
    {
        HFStage stage;
        stage.width = kW * 20;
        stage.height = kH * 20;
        stage.version = 7;
        const auto path = dir / (block ? "block.swf" : "bitmap.swf");
        if (block) {
            HFBitmap_ex b(0, 0, kW * 20 - 1, kH * 20 - 1, kW, kH, jpeg.data(), uint32_t(jpeg.size()));
            stage.GetFrame(0).AddObject(b);
            EXPECT_TRUE(stage.WriteMovie(path));
        } else {
            HFBitmap b(0, 0, kW * 20 - 1, kH * 20 - 1, kW, kH, jpeg.data(), uint32_t(jpeg.size()));
            stage.GetFrame(0).AddObject(b);
            EXPECT_TRUE(stage.WriteMovie(path));
        }
        return path;
    }

    kvtest::TempDir dir;
    Bytes source, jpeg;
};

} // namespace

TEST_F(HFBitmapJpeg, FfmpegDecodesTheJpegBitmap)
{
    for (bool block : { false, true }) {
        const auto path = Movie(block);
        const auto run = kvtest::runProcess(
            { "ffmpeg", "-v", "error", "-i", path.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-" });
        ASSERT_TRUE(run.ok()) << run.err;
        const double psnr = Psnr(Bytes(run.out.begin(), run.out.end()), source);
        RecordProperty(block ? "psnr_block" : "psnr", std::to_string(psnr));
        EXPECT_GE(psnr, kMinPsnr) << (block ? "export block" : "picture");
    }
}

TEST_F(HFBitmapJpeg, BrowserPlayerShowsTheJpegBitmap)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    const auto played = kvtest::playSwf(Movie(true), { kW, kH }, { 300 });
    ASSERT_TRUE(played.ok) << played.error;
    ASSERT_EQ(played.images.size(), 1u);
    const QImage& shot = played.images[0];
    ASSERT_EQ(shot.width(), kW);
    ASSERT_EQ(shot.height(), kH);
    Bytes shown;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb p = shot.pixel(x, y);
            shown.insert(shown.end(), { uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)) });
        }
    const double psnr = Psnr(shown, source);
    RecordProperty("psnr", std::to_string(psnr));
    EXPECT_GE(psnr, kMinPsnr);
}

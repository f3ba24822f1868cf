// High-level shapes and bitmap fills played in the browser player, against
// our own renderer drawing the same geometry and, for bitmaps, against the
// pixels themselves. Everything stands in one full-HD movie, so that the
// browser (shared by all tests, one run at a time) is started once.
#include "swf/hf/hf_shape.h"

#include "core/render/art2d.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_bitmap.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_bitmap_tags.h"

#include "jpeg_source.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace kv;

namespace {

// Mean error per pixel and channel (0..255) between the player's picture and
// the reference. Edges are anti-aliased differently by the two renderers;
// everything else must match, so the mean stays small (measured: 0.09 over
// the part with the shapes, 0.009 over the whole picture).
constexpr double kMeanErrorBound = 0.75;
// Share of pixels off by more than 64 in a channel: edge pixels only.
constexpr double kFarOffBound = 0.01;

// A 24-bit top-down reference picture drawn with CArt2D.
class Reference {
public:
    Reference(int w, int h)
        : width(w)
        , height(h)
        , stride((w * 3 + 3) & ~3)
        , pixels(size_t(stride) * h, 0xFF)
    {
        art.Attach(nullptr, pixels.data(), w, h, stride);
    }

    // Fills a path given in twips with 0xRRGGBB.
    void Fill(const VecPath& twips, uint32_t rgb)
    {
        ArtAffine toPixels;
        art.AffineIdentity(toPixels);
        art.AffineScale(toPixels, 1.0 / 20, 1.0 / 20);
        const RenderedPath rendered = art.MakeRendered(art.TransformPath(twips, toPixels));
        const uint32_t bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
        art.FillRendered(rendered, (bgr << 8) | 0xFF);
    }

    void Set(int x, int y, uint32_t rgb)
    {
        uint8_t* p = &pixels[size_t(height - 1 - y) * stride + x * 3];
        p[0] = rgb & 0xFF;
        p[1] = (rgb >> 8) & 0xFF;
        p[2] = rgb >> 16;
    }

    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &pixels[size_t(height - 1 - y) * stride + x * 3];
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }

    CArt2D art;
    int width, height, stride;
    std::vector<uint8_t> pixels;
};

struct Difference {
    double mean = 0; // per channel
    double farOff = 0; // share of pixels
};

// Over the part [0, w) x [0, h) of both pictures.
Difference Compare(const QImage& shot, const Reference& ref, int w, int h)
{
    Difference d;
    double sum = 0;
    size_t far = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb s = shot.pixel(x, y);
            const uint32_t r = ref.At(x, y);
            const int e[3] = { std::abs(qRed(s) - int(r >> 16)), std::abs(qGreen(s) - int((r >> 8) & 0xFF)),
                std::abs(qBlue(s) - int(r & 0xFF)) };
            sum += e[0] + e[1] + e[2];
            far += e[0] > 64 || e[1] > 64 || e[2] > 64;
        }
    const double n = double(w) * h;
    d.mean = sum / (n * 3);
    d.farOff = far / n;
    return d;
}

// The outline of the ellipse the oval writes: its start and eight quadratic
// curves (read back from the movie), as cubic curves in twips.
VecPath OvalPath(CArt2D& art, const kvtest::SwfShape& shape)
{
    std::vector<Point> points;
    double x = shape.records.at(0).moveX, y = shape.records.at(0).moveY;
    points.push_back({ int32_t(x), int32_t(y) });
    for (size_t i = 1; i < shape.records.size(); ++i) {
        const auto& r = shape.records[i];
        const double cx = x + r.controlDx, cy = y + r.controlDy;
        const double ax = cx + r.dx, ay = cy + r.dy;
        points.push_back(
            { int32_t(std::lround(x + (cx - x) * 2 / 3)), int32_t(std::lround(y + (cy - y) * 2 / 3)) });
        points.push_back(
            { int32_t(std::lround(ax + (cx - ax) * 2 / 3)), int32_t(std::lround(ay + (cy - ay) * 2 / 3)) });
        points.push_back({ int32_t(ax), int32_t(ay) });
        x = ax;
        y = ay;
    }
    return art.CurvesPath(points, 1.0);
}

// A picture of 16-pixel colour squares with a gradient inside each, as
// 32-bit ARGB rows (alpha 255).
std::vector<uint8_t> Squares(int w, int h, std::vector<uint32_t>& rgb)
{
    std::vector<uint8_t> rows(size_t(w) * h * 4);
    rgb.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t r = uint8_t((x / 16) * 53 % 256), g = uint8_t((y / 16) * 71 % 256);
            const uint8_t b = uint8_t(((x + y) / 16) * 37 % 256);
            uint8_t* p = &rows[(size_t(y) * w + x) * 4];
            p[0] = 255;
            p[1] = r;
            p[2] = g;
            p[3] = b;
            rgb[size_t(y) * w + x] = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
        }
    return rows;
}

} // namespace

TEST(HFShapePlayer, ShapesAndBitmapsRenderLikeTheirSources)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    ResetCharacterIds();
    kvtest::TempDir dir;
    constexpr int kW = 1920, kH = 1080;
    HFStage stage;
    stage.width = kW * 20;
    stage.height = kH * 20;
    stage.version = 7;
    HFStageFrame& frame = stage.GetFrame(0);
    frame.SetBackgroundColor(0xFFFFFF);
    Reference ref(kW, kH);
    CArt2D& art = ref.art;

    // Under everything, a full-screen block as the export writes it, from
    // (-2, -2) twips: its fill scale needs more than 32 bits on the way.
    std::vector<uint32_t> screenRgb;
    const auto screenRows = Squares(kW, kH, screenRgb);
    HFBitmap_ex block(-2, -2, kW * 20 - 2, kH * 20 - 2, 5, kW, kH, 0, false, screenRows, {});

    HFRectangle rect(20 * 20, 20 * 20, 120 * 20 - 1, 80 * 20 - 1);
    rect.SetFillColor(0xE0, 0x20, 0x20, 255);
    const std::vector<Point> rectPts
        = { { 400, 400 }, { 2400, 400 }, { 2400, 1600 }, { 400, 1600 }, { 400, 400 } };
    HFOval oval(140 * 20, 15 * 20 + 7, 300 * 20 + 3, 105 * 20);
    oval.SetFillColor(0x20, 0xA0, 0x40, 255);
    HFCircle circle(80 * 20, 170 * 20, 50 * 20);
    circle.SetFillColor(0x90, 0x30, 0xC0, 255);
    const Point triangle[] = { { 3000, 2400 }, { 6200, 2700 }, { 4100, 4600 } };
    HFPolygon polygon { std::span(triangle) };
    polygon.SetFillColor(0x20, 0x40, 0xE0, 255);
    const std::vector<Point> trianglePts = { triangle[0], triangle[1], triangle[2], triangle[0] };

    // Bitmaps on whole pixels, 20 twips a pixel: 32-bit at (240, 170), the
    // JPEG at (400, 20), and four 16-bit pixels, big-endian words
    // 0RRRRRGG GGGBBBBB, each shown 10 pixels wide at (400, 160).
    std::vector<uint32_t> bitmapRgb;
    const auto rows = Squares(64, 48, bitmapRgb);
    HFBitmap bitmap(
        240 * 20, 170 * 20, (240 + 64) * 20 - 1, (170 + 48) * 20 - 1, 5, 64, 48, 0, false, rows, {});
    const kvtest::JpegSource jpeg = kvtest::MakeJpegSource(dir.path());
    ASSERT_FALSE(jpeg.jpeg.empty());
    const int jw = jpeg.kWidth, jh = jpeg.kHeight;
    HFBitmap jpegBitmap(400 * 20, 20 * 20, (400 + jw) * 20 - 1, (20 + jh) * 20 - 1, jw, jh, jpeg.jpeg.data(),
        uint32_t(jpeg.jpeg.size()));
    const std::vector<uint8_t> pix15 = { 0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F, 0x7F, 0xFF };
    HFBitmap strip(400 * 20, 160 * 20, 440 * 20 - 1, 170 * 20 - 1, 4, 4, 1, 0, false, pix15, {});

    int depth = 1;
    for (HFShape* shape : std::initializer_list<HFShape*> {
             &block, &rect, &oval, &circle, &polygon, &bitmap, &jpegBitmap, &strip }) {
        shape->lineWidth = 0;
        shape->depth = depth++;
        frame.AddObject(*shape);
    }
    const auto path = dir / "shapes.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::SwfFile file = kvtest::readSwfFile(path.string());
    ASSERT_TRUE(file.ok()) << file.problems.front();

    // The reference draws what the movie holds, in placement order.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ref.Set(x, y, screenRgb[size_t(y) * kW + x]);
    ref.Fill(art.PolylinePath(rectPts), 0xE02020);
    const auto shapes = file.all<kvtest::SwfShape>();
    ASSERT_EQ(shapes.size(), 8u);
    ref.Fill(OvalPath(art, *shapes[2]), 0x20A040);
    ref.Fill(OvalPath(art, *shapes[3]), 0x9030C0);
    ref.Fill(art.PolylinePath(trianglePts), 0x2040E0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ref.Set(240 + x, 170 + y, bitmapRgb[size_t(y) * 64 + x]);
    for (int y = 0; y < jh; ++y)
        for (int x = 0; x < jw; ++x) {
            const uint8_t* p = &jpeg.rgb[(size_t(y) * jw + x) * 3];
            ref.Set(400 + x, 20 + y, (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
        }
    const uint32_t stripRgb[] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF };
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            ref.Set(400 + x, 160 + y, stripRgb[x / 10]);

    const kvtest::SwfPlayResult played = kvtest::playSwf(path, { kW, kH }, { 500 });
    ASSERT_TRUE(played.ok) << played.error;
    ASSERT_EQ(played.images.size(), 1u);
    const QImage& shot = played.images[0];
    ASSERT_EQ(shot.width(), kW);
    ASSERT_EQ(shot.height(), kH);

    const Difference all = Compare(shot, ref, kW, kH);
    const Difference shapesPart = Compare(shot, ref, 320, 240);
    RecordProperty("mean_error", std::to_string(all.mean));
    RecordProperty("mean_error_shapes", std::to_string(shapesPart.mean));
    for (const Difference& d : { all, shapesPart }) {
        EXPECT_LT(d.mean, kMeanErrorBound) << "far off " << d.farOff;
        EXPECT_LT(d.farOff, kFarOffBound) << "mean " << d.mean;
    }

    std::vector<uint8_t> shownJpeg;
    for (int y = 0; y < jh; ++y)
        for (int x = 0; x < jw; ++x) {
            const QRgb p = shot.pixel(400 + x, 20 + y);
            shownJpeg.insert(shownJpeg.end(), { uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)) });
        }
    const double psnr = kvtest::Psnr(shownJpeg, jpeg.rgb);
    RecordProperty("jpeg_psnr", std::to_string(psnr));
    EXPECT_GE(psnr, 35.0);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shot.pixel(400 + i * 10 + 5, 165) & 0xFFFFFF, stripRgb[i]) << "16-bit pixel " << i;
}

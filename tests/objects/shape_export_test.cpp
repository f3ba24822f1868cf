// Rectangles, lines and ellipses added to a stage movie: their shape records
// read back with the tests' own SWF reader and swf-parser, and the movie
// played in the browser player against the editor's own drawing.
#include "core/document/glimpser.h"
#include "core/render/art2d.h"
#include "objects/s_ellips.h"
#include "objects/s_fc.h"
#include "objects/s_line.h"
#include "objects/s_rect.h"
#include "objects/s_rect_bar.h"
#include "platform/canvas.h"
#include "platform/dib.h"
#include "support/scoped_profile.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "swf/hf/hf_bitmap.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {
namespace {

constexpr uint32_t exportedValue(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return Colour::fromRgb(r, g, b).toPopupValue(a);
}

// The movie one object makes, read back: its single shape and placement.
struct OneShape {
    kvtest::SwfFile swf;
    const kvtest::SwfShape* shape = nullptr;
    size_t placeFrame = 0, removeFrame = 0;
    size_t placements = 0;
};

OneShape exportOne(Shap& object, const kvtest::TempDir& dir, const glimpser* document = nullptr,
    int originX = 0, int originY = 0, int frameOffset = 0)
{
    ResetCharacterIds();
    HFStage stage;
    EXPECT_EQ(object.AddToMovie(originX, originY, stage, const_cast<glimpser*>(document), 3, frameOffset), 1);
    OneShape out;
    if (stage.frameSlotCount() == 0)
        return out;
    const auto path = dir / "one.swf";
    EXPECT_TRUE(stage.WriteMovie(path));
    out.swf = kvtest::readSwfFile(path.string());
    EXPECT_TRUE(out.swf.ok());
    const auto frames = out.swf.frames();
    for (size_t f = 0; f < frames.size(); ++f)
        for (const kvtest::SwfTag* tag : frames[f]) {
            if (const auto* place = tag->as<kvtest::SwfPlace>()) {
                EXPECT_EQ(place->depth, 3);
                out.placeFrame = f;
                ++out.placements;
                if (place->characterId)
                    if (const kvtest::SwfTag* def = out.swf.definition(*place->characterId))
                        out.shape = def->as<kvtest::SwfShape>();
            }
            if (const auto* remove = tag->as<kvtest::SwfRemove>()) {
                EXPECT_EQ(remove->depth, 3);
                out.removeFrame = f;
            }
        }
    return out;
}

// The pen positions of a shape's outline, twips: the move, then the end of
// each edge (curves through their control point).
std::vector<Point> penPath(const kvtest::SwfShape& shape)
{
    std::vector<Point> pen;
    Point at;
    for (const auto& r : shape.records) {
        if (r.kind == kvtest::SwfShapeRecord::StyleChange) {
            if (r.stateFlags & 1)
                at = { r.moveX, r.moveY };
        } else {
            at = { at.x + r.controlDx + r.dx, at.y + r.controlDy + r.dy };
        }
        pen.push_back(at);
    }
    return pen;
}

TEST(ShapeExport, RectanglesCapTheirLineAtFourPixelsAndKeepTheirColours)
{
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    for (auto [width, twips] : { std::pair { 7, 80 }, std::pair { 3, 60 }, std::pair { 0, 0 } }) {
        SCOPED_TRACE(width);
        SRect rect(0, 1000);
        rect.x1 = 110, rect.y1 = 80, rect.x2 = 10, rect.y2 = 20; // drawn up and to the left
        rect.lineWidth = width;
        rect.fillColor = exportedValue(0x11, 0x22, 0x33, 0x80);
        rect.lineColor = exportedValue(0xAA, 0xBB, 0xCC);
        const OneShape one = exportOne(rect, dir, nullptr, 5, 10);
        ASSERT_NE(one.shape, nullptr);
        ASSERT_EQ(one.shape->fillStyles.size(), 1u);
        EXPECT_EQ(one.shape->fillStyles[0].color, (kvtest::SwfRgba { 0x11, 0x22, 0x33, 0x80 }));
        if (twips > 0) {
            ASSERT_EQ(one.shape->lineStyles.size(), 1u);
            EXPECT_EQ(one.shape->lineStyles[0].width, twips);
            EXPECT_EQ(one.shape->lineStyles[0].color, (kvtest::SwfRgba { 0xAA, 0xBB, 0xCC, 0xFF }));
        }
        const std::vector<Point> pen = penPath(*one.shape);
        ASSERT_EQ(pen.size(), 5u);
        EXPECT_EQ(pen.front(), (Point { (10 - 5) * 20, (20 - 10) * 20 }));
        EXPECT_EQ(pen.back(), pen.front());
    }
}

// The rounded corners of movies have a radius of 10 pixels whatever the
// object's; a side of exactly 20 pixels has no straight edge, and a shorter
// side takes half its length as the radius, so the outline never turns back.
TEST(ShapeExport, RoundedRectanglesHaveTenPixelCorners)
{
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    SRect rect(0, 1000);
    rect.cornerType = CORNER_ROUNDED;
    rect.cornerRadius = 33;
    rect.x1 = 0, rect.y1 = 0, rect.x2 = 100, rect.y2 = 20;
    const OneShape one = exportOne(rect, dir);
    ASSERT_NE(one.shape, nullptr);
    using K = kvtest::SwfShapeRecord;
    std::vector<std::array<int32_t, 5>> edges; // kind, control, anchor
    for (const auto& r : one.shape->records)
        if (r.kind != K::StyleChange)
            edges.push_back({ int(r.kind), r.controlDx, r.controlDy, r.dx, r.dy });
    const std::vector<std::array<int32_t, 5>> expected {
        { K::Straight, 0, 0, 1600, 0 },
        { K::Curved, 200, 0, 0, 200 },
        { K::Curved, 0, 200, -200, 0 },
        { K::Straight, 0, 0, -1600, 0 },
        { K::Curved, -200, 0, 0, -200 },
        { K::Curved, 0, -200, 200, 0 },
    };
    EXPECT_EQ(edges, expected);
    EXPECT_EQ(one.shape->records.front().moveX, 200);
    EXPECT_EQ(one.shape->records.front().moveY, 0);

    rect.x2 = 8; // 8 pixels wide: corners of 4 pixels
    const OneShape narrow = exportOne(rect, dir);
    ASSERT_NE(narrow.shape, nullptr);
    const std::vector<Point> pen = penPath(*narrow.shape);
    for (const Point& p : pen) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 160);
    }
    EXPECT_EQ(pen.back(), pen.front());
}

// A line is its outline polygon in movie pixels with a 1-pixel line; lines
// the editor draws nothing of export nothing. Ellipses are sixteen curves
// around the editor's whole-pixel centre and radii: an odd width loses its
// last pixel column, as on screen.
TEST(ShapeExport, LinesAreTheirOutlinePolygonAndEllipsesTheirBox)
{
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    SLine line(0, 1000);
    line.x1 = 20, line.y1 = 50, line.x2 = 120, line.y2 = 50;
    line.lineWidth = 1;
    line.lineType = LINE_ARROW_START;
    const OneShape one = exportOne(line, dir, nullptr, 10, 0);
    ASSERT_NE(one.shape, nullptr);
    ASSERT_EQ(one.shape->lineStyles.size(), 1u);
    EXPECT_EQ(one.shape->lineStyles[0].width, 20);
    std::vector<Point> expected;
    for (Point p : LineOutlinePolygon({ 20, 50 }, { 120, 50 }, 1, LINE_ARROW_START))
        expected.push_back({ (p.x - 10) * 20, p.y * 20 });
    expected.push_back(expected.front());
    EXPECT_EQ(penPath(*one.shape), expected);

    for (auto [x2, type] : { std::pair { 20, 0 }, std::pair { 120, 3 } }) {
        line.x2 = x2;
        line.lineType = type;
        EXPECT_EQ(exportOne(line, dir).placements, 0u);
    }

    SEllips ellipse(0, 1000);
    ellipse.x1 = 60, ellipse.y1 = 40, ellipse.x2 = 10, ellipse.y2 = 20;
    ellipse.lineWidth = 6;
    const OneShape oval = exportOne(ellipse, dir);
    ASSERT_NE(oval.shape, nullptr);
    EXPECT_EQ(oval.shape->lineStyles.at(0).width, 80);
    EXPECT_EQ(oval.shape->bounds.xMin, 200);
    EXPECT_EQ(oval.shape->bounds.xMax, 1200);
    const std::vector<Point> pen = penPath(*oval.shape);
    ASSERT_EQ(pen.size(), 17u);
    EXPECT_EQ(pen.back(), pen.front());

    ellipse.x1 = 61; // 51 pixels wide: centre 35, radius 25
    const OneShape odd = exportOne(ellipse, dir);
    ASSERT_NE(odd.shape, nullptr);
    EXPECT_EQ(odd.shape->bounds.xMin, 200);
    EXPECT_EQ(odd.shape->bounds.xMax, 1200);
    EXPECT_EQ(penPath(*odd.shape), pen);
}

// The movie's curves keep to the editor's cubic outline (flattened finely
// here) on a screen-sized ellipse too, where fewer quadratic curves would
// part from it by more than a pixel.
TEST(ShapeExport, EllipseCurvesFollowTheEditorsOutline)
{
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    SEllips ellipse(0, 1000);
    ellipse.x1 = 40, ellipse.y1 = 30, ellipse.x2 = 1841, ellipse.y2 = 1031; // centre 940, 530
    const OneShape one = exportOne(ellipse, dir, nullptr, 20, 10);
    ASSERT_NE(one.shape, nullptr);
    CArt2D art;
    const VecPath editor = art.EllipsePath(940 - 20, 530 - 10, 900, 500, 0.01);
    const auto distance = [&](double x, double y) {
        double best = 1e9;
        const auto elements = editor.elements();
        for (size_t i = 1; i < elements.size(); ++i) {
            const double ax = elements[i - 1].x, ay = elements[i - 1].y;
            const double dx = elements[i].x - ax, dy = elements[i].y - ay;
            const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
        }
        return best;
    };
    double worst = 0;
    int curves = 0;
    double penX = 0, penY = 0;
    for (const auto& r : one.shape->records) {
        if (r.kind == kvtest::SwfShapeRecord::StyleChange) {
            if (r.stateFlags & 1)
                penX = r.moveX / 20.0, penY = r.moveY / 20.0;
            continue;
        }
        ASSERT_EQ(r.kind, kvtest::SwfShapeRecord::Curved);
        ++curves;
        const double cx = penX + r.controlDx / 20.0, cy = penY + r.controlDy / 20.0;
        const double ex = cx + r.dx / 20.0, ey = cy + r.dy / 20.0;
        for (double t = 0; t <= 1; t += 0.125) {
            const double u = 1 - t;
            worst = std::max(worst,
                distance(
                    u * u * penX + 2 * u * t * cx + t * t * ex, u * u * penY + 2 * u * t * cy + t * t * ey));
        }
        penX = ex, penY = ey;
    }
    EXPECT_EQ(curves, 16);
    EXPECT_LT(worst, 0.45);
}

// Placed in the frame of the start and removed one after the frame of the
// end; the loading screen's from frame 0 to the frame offset + 3. The
// loading bar and the control-bar rectangle export as rectangles.
TEST(ShapeExport, ObjectsShowFromTheirStartToTheirEnd)
{
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    glimpser document;
    document.start_time = 1000;
    document.play_speed = 1.0;
    SRectBar bar(1500, 2500);
    bar.x2 = 100, bar.y2 = 20;
    bar.barLineWidth = 2;
    OneShape one = exportOne(bar, dir, &document, 0, 0, 4);
    ASSERT_NE(one.shape, nullptr);
    EXPECT_EQ(one.placeFrame, 4u + 5u);
    EXPECT_EQ(one.removeFrame, 4u + 15u + 1u);
    EXPECT_EQ(penPath(*one.shape).size(), 5u); // the outer rectangle only

    bar.scene = SCENE_LOADING;
    one = exportOne(bar, dir, &document, 0, 0, 4);
    EXPECT_EQ(one.placeFrame, 0u);
    EXPECT_EQ(one.removeFrame, 7u);

    SFC controlBar(1000, 1100);
    controlBar.x2 = 50, controlBar.y2 = 10;
    one = exportOne(controlBar, dir, &document);
    ASSERT_NE(one.shape, nullptr);
    EXPECT_EQ(one.placeFrame, 0u);
    EXPECT_EQ(one.removeFrame, 2u);
}

// A recording stand-in: squares of 20 pixels, green and light grey, as
// 0x00RRGGBB.
uint32_t BackgroundAt(int x, int y)
{
    return (x / 20 + y / 20) % 2 ? 0xD0D0D0 : 0x30A040;
}

// The editor's drawing of each kind at zoom 100 over a recorded picture,
// against the browser player's picture of the exported movie: within the
// two renderers' anti-aliasing (about 30 dB over each object's box),
// with the alpha fills blending over the background. (The rounded corners
// of movies are quadratic curves, the editor's cubic ones: they part by less
// than a pixel.)
TEST(ShapeExport, TheBrowserPlayerShowsWhatTheEditorDraws)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::ScopedProfile profile;
    constexpr int kW = 480, kH = 280;

    SRect square(0, 10000);
    square.x1 = 10, square.y1 = 10, square.x2 = 110, square.y2 = 70;
    square.fillColor = exportedValue(0xE0, 0x20, 0x20);
    square.lineColor = exportedValue(0x20, 0x20, 0xC0);
    square.lineWidth = 4;
    SRect rounded(0, 10000);
    rounded.cornerType = CORNER_ROUNDED;
    rounded.cornerRadius = 10; // the movies' radius
    rounded.x1 = 130, rounded.y1 = 10, rounded.x2 = 310, rounded.y2 = 100;
    rounded.fillColor = exportedValue(0xFF, 0xFF, 0x00, 0x80);
    rounded.lineColor = exportedValue(0, 0, 0);
    rounded.lineWidth = 2;
    SLine arrows(0, 10000);
    arrows.x1 = 20, arrows.y1 = 130, arrows.x2 = 200, arrows.y2 = 210;
    arrows.lineWidth = 4;
    arrows.lineType = LINE_ARROWS_BOTH;
    arrows.fillColor = exportedValue(0xFF, 0xFF, 0xFF);
    arrows.lineColor = exportedValue(0x80, 0, 0x80);
    SEllips ellipse(0, 10000);
    ellipse.x1 = 230, ellipse.y1 = 120, ellipse.x2 = 470, ellipse.y2 = 270;
    ellipse.fillColor = exportedValue(0x00, 0x40, 0xFF, 0x60);
    ellipse.lineColor = exportedValue(0xFF, 0x80, 0x00);
    ellipse.lineWidth = 2;
    const std::vector<Shap*> objects { &square, &rounded, &arrows, &ellipse };

    ResetCharacterIds();
    HFStage stage;
    stage.rate = 10;
    stage.width = kW * 20;
    stage.height = kH * 20;
    stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    std::vector<uint8_t> rows(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t rgb = BackgroundAt(x, y);
            uint8_t* p = &rows[(size_t(y) * kW + x) * 4];
            p[0] = 255, p[1] = uint8_t(rgb >> 16), p[2] = uint8_t(rgb >> 8), p[3] = uint8_t(rgb);
        }
    HFBitmap recording(0, 0, kW * 20 - 1, kH * 20 - 1, 5, kW, kH, 0, false, rows, {});
    recording.lineWidth = 0;
    recording.depth = 1;
    stage.GetFrame(0).AddObject(recording);
    int depth = 2;
    for (Shap* object : objects)
        depth += object->AddToMovie(0, 0, stage, nullptr, depth, 0);
    kvtest::TempDir dir;
    const auto path = dir / "shapes.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::SwfParserResult parsed = kvtest::runSwfParser(path);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_TRUE(parsed.tagCounts.count("DefineShape")) << parsed.json.substr(0, 400);
    EXPECT_EQ(parsed.tagCounts.at("DefineShape"), 5); // the recording's and the four objects'

    // The editor's composition.
    std::unique_ptr<Dib> view = Dib::create(kW, kH, 24);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            view->setPixel(x, y, BackgroundAt(x, y));
    CArt2D art;
    art.Attach(nullptr, view->bits(), kW, kH, view->stride());
    CArt2D* previous = CArt2D::Current();
    CArt2D::SetCurrent(&art);
    Canvas canvas(*view);
    for (Shap* object : objects)
        object->Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    CArt2D::SetCurrent(previous);

    const auto shots = std::filesystem::path(KV_BINARY_DIR) / "test-output" / "objects" / "shapes";
    const kvtest::SwfPlayResult played = kvtest::playSwf(path, { kW, kH }, { 500 }, {}, shots);
    ASSERT_TRUE(played.ok) << played.error;
    ASSERT_EQ(played.images.size(), 1u);
    const QImage& shot = played.images[0];
    ASSERT_EQ(shot.width(), kW);

    for (size_t i = 0; i < objects.size(); ++i) {
        const Shap* object = objects[i];
        SCOPED_TRACE(int(object->type));
        const Rect box = object->ViewRect(0, 0, 100).inflated(3).intersected({ 0, 0, kW, kH });
        double squares = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const QRgb s = shot.pixel(x, y);
                const uint32_t r = view->pixel(x, y);
                for (auto [a, b] : { std::pair { qRed(s), int(r >> 16 & 0xFF) },
                         std::pair { qGreen(s), int(r >> 8 & 0xFF) }, std::pair { qBlue(s), int(r & 0xFF) } })
                    squares += double(a - b) * (a - b);
            }
        const double mse = squares / (double(box.width()) * box.height() * 3);
        const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
        RecordProperty("psnr_" + std::to_string(i), std::to_string(psnr));
        // Measured: square 39.9, rounded 30.5, line 34.0, ellipse 33.4.
        EXPECT_GE(psnr, 30.0) << played.pngs[0];
    }
    // Inside the half-transparent ellipse: blue at 0x60/255 over each
    // colour of the recording.
    for (auto [x, y] : { std::pair { 350, 195 }, std::pair { 330, 195 } }) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const QColor inside(shot.pixel(x, y));
        const uint32_t below = BackgroundAt(x, y);
        auto blend
            = [](int over, uint32_t under) { return (over * 0x60 + int(under & 0xFF) * (255 - 0x60)) / 255; };
        EXPECT_NEAR(inside.red(), blend(0x00, below >> 16), 6);
        EXPECT_NEAR(inside.green(), blend(0x40, below >> 8), 6);
        EXPECT_NEAR(inside.blue(), blend(0xFF, below), 6);
    }
}

} // namespace
} // namespace kv

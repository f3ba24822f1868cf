// Rectangles, lines, ellipses and the loading bar drawn through the
// anti-aliased renderer into a white picture, checked at probe points at
// zoom 100 and 200; their hit tests and the inverted outline while dragging.
#include "core/render/art2d.h"
#include "objects/s_ellips.h"
#include "objects/s_line.h"
#include "objects/s_rect.h"
#include "objects/s_rect_bar.h"
#include "objects/shap_list.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/canvas.h"
#include "platform/dib.h"
#include "support/scoped_profile.h"
#include "support/test_paths.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace kv {
namespace {

// Colour values of objects: 0x00BBGGRR << 8 | alpha.
constexpr uint32_t drawnValue(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return Colour::fromRgb(r, g, b).toPopupValue(a);
}
constexpr uint32_t kRed = drawnValue(255, 0, 0), kBlue = drawnValue(0, 0, 255),
                   kGreen = drawnValue(0, 160, 0);
constexpr uint32_t kWhiteRgb = 0xFFFFFF, kRedRgb = 0xFF0000, kBlueRgb = 0x0000FF, kGreenRgb = 0x00A000;

struct Probe {
    int x, y;
    uint32_t rgb;
};

// A white 24-bit view picture with the renderer attached as the current one.
class View : public ::testing::Test {
protected:
    View()
        : dib(Dib::create(320, 200, 24))
        , canvas(*dib)
    {
        std::memset(dib->bits(), 0xFF, dib->sizeBytes());
        art.Attach(nullptr, dib->bits(), dib->width(), dib->height(), dib->stride());
        previous = CArt2D::Current();
        CArt2D::SetCurrent(&art);
    }
    ~View() override { CArt2D::SetCurrent(previous); }

    // "" when the pixel is within 8 per channel of 0xRRGGBB, else what it is.
    std::string Off(int x, int y, uint32_t rgb) const
    {
        const uint32_t p = dib->pixel(x, y) & 0xFFFFFF;
        for (int shift : { 0, 8, 16 })
            if (std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 8) {
                std::ostringstream s;
                s << "(" << x << ", " << y << ") is " << std::hex << p << ", not " << rgb;
                return s.str();
            }
        return "";
    }

    kvtest::ScopedProfile profile;
    std::unique_ptr<Dib> dib;
    Canvas canvas;
    CArt2D art;
    CArt2D* previous = nullptr;
};

// A 4-pixel blue outline around a red rectangle, centred on its edges, is 4
// pixels wide at every zoom; the area scales.
TEST_F(View, RectangleKeepsItsLineWidthInViewPixelsAtEveryZoom)
{
    SRect rect(0, 1000);
    rect.x1 = 20, rect.y1 = 20, rect.x2 = 120, rect.y2 = 80;
    rect.fillColor = kRed;
    rect.lineColor = kBlue;
    rect.lineWidth = 4;
    rect.cornerType = CORNER_SQUARE;
    rect.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    for (const Probe& p : std::vector<Probe> { { 70, 50, kRedRgb }, { 25, 50, kRedRgb }, { 19, 50, kBlueRgb },
             { 20, 50, kBlueRgb }, { 70, 81, kBlueRgb }, { 16, 50, kWhiteRgb }, { 70, 84, kWhiteRgb } })
        EXPECT_EQ(Off(p.x, p.y, p.rgb), "");

    std::memset(dib->bits(), 0xFF, dib->sizeBytes());
    rect.Draw(canvas, 10, 5, 200, DRAW_FULL, 0); // (50, 45)–(250, 165)
    for (const Probe& p : std::vector<Probe> { { 150, 100, kRedRgb }, { 53, 100, kRedRgb },
             { 49, 100, kBlueRgb }, { 51, 100, kBlueRgb }, { 150, 166, kBlueRgb }, { 46, 100, kWhiteRgb },
             { 150, 168, kWhiteRgb }, { 30, 50, kWhiteRgb } })
        EXPECT_EQ(Off(p.x, p.y, p.rgb), "");

    EXPECT_TRUE(rect.HitTest(150, 100, 10, 5, 200));
    EXPECT_TRUE(rect.HitTest(50, 100, 10, 5, 200)); // on the outline
    EXPECT_FALSE(rect.HitTest(30, 30, 10, 5, 200));
}

// A rounded rectangle 30 pixels high takes radius 15 instead of 20: the
// point of its corner curve nearest the corner then lies 0.31 × 15 pixels in
// along each axis, so that the pixel 6 in is clear of the outline (with
// radius 20 the outline would cross it).
TEST_F(View, RoundedCornersShrinkToHalfTheHeight)
{
    SRect rect(0, 1000);
    rect.x1 = 10, rect.y1 = 10, rect.x2 = 110, rect.y2 = 40;
    rect.fillColor = kRed;
    rect.lineColor = kBlue;
    rect.lineWidth = 1;
    rect.cornerType = CORNER_ROUNDED;
    rect.cornerRadius = 20;
    rect.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    for (const Probe& p : std::vector<Probe> { { 16, 16, kRedRgb }, { 11, 11, kWhiteRgb },
             { 108, 38, kWhiteRgb }, { 103, 33, kRedRgb }, { 60, 12, kRedRgb }, { 60, 25, kRedRgb } })
        EXPECT_EQ(Off(p.x, p.y, p.rgb), "");
    // Another corner type draws nothing.
    std::memset(dib->bits(), 0xFF, dib->sizeBytes());
    rect.cornerType = 7;
    rect.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    EXPECT_EQ(Off(60, 25, kWhiteRgb), "");
}

// A half-transparent fill blends over what is below; the outline covers.
TEST_F(View, EllipseWithAnAlphaFillBlendsAtZoom200)
{
    SRect below(0, 0);
    below.x1 = 0, below.y1 = 0, below.x2 = 160, below.y2 = 100;
    below.fillColor = below.lineColor = kGreen;
    below.Draw(canvas, 0, 0, 200, DRAW_FULL, 0);

    SEllips ellipse(0, 1000);
    ellipse.x1 = 10, ellipse.y1 = 10, ellipse.x2 = 60, ellipse.y2 = 40; // centre (70, 50), radii 50 and 30
    ellipse.fillColor = drawnValue(255, 0, 0, 128);
    ellipse.lineColor = kBlue;
    ellipse.lineWidth = 2;
    ellipse.Draw(canvas, 0, 0, 200, DRAW_FULL, 0);
    // Red at 128/255 over green (0, 160, 0).
    const uint32_t blend = (128u << 16) | (uint32_t(160 * 127 / 255) << 8);
    for (const Probe& p : std::vector<Probe> { { 70, 50, blend }, { 30, 50, blend }, { 70, 20, kBlueRgb },
             { 119, 50, kBlueRgb }, { 115, 75, kGreenRgb }, { 20, 50, kBlueRgb }, { 17, 50, kGreenRgb } })
        EXPECT_EQ(Off(p.x, p.y, p.rgb), "");
    EXPECT_TRUE(ellipse.HitTest(70, 50, 0, 0, 200));
    EXPECT_FALSE(ellipse.HitTest(115, 75, 0, 0, 200)); // in the box, outside the ellipse
}

// Width 1 with an arrow: the shaft stays 1 wide, the head is drawn as for
// width 2 (12 long, wings 4 from the axis). Lines of no length and unknown
// types draw nothing.
TEST_F(View, ArrowHeadsOfThinLinesAreDrawnAsForWidth2)
{
    SLine line(0, 1000);
    line.x1 = 20, line.y1 = 50, line.x2 = 120, line.y2 = 50;
    line.fillColor = line.lineColor = kRed;
    line.lineWidth = 1;
    line.lineType = LINE_ARROW_START;
    line.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    for (const Probe& p :
        std::vector<Probe> { { 80, 49, kRedRgb }, { 80, 52, kWhiteRgb }, { 80, 46, kWhiteRgb },
            { 31, 47, kRedRgb }, { 31, 52, kRedRgb }, { 31, 44, kWhiteRgb }, { 122, 49, kWhiteRgb } })
        EXPECT_EQ(Off(p.x, p.y, p.rgb), "");
    EXPECT_TRUE(line.HitTest(30, 48, 0, 0, 100));
    EXPECT_FALSE(line.HitTest(80, 55, 0, 0, 100));

    const std::vector<uint8_t> before(dib->bits(), dib->bits() + dib->sizeBytes());
    for (auto [x2, type] : { std::pair { 20, 0 }, std::pair { 120, 3 } }) {
        SLine nothing(0, 1000);
        nothing.x1 = 20, nothing.y1 = 100, nothing.x2 = x2, nothing.y2 = 100;
        nothing.lineType = type;
        nothing.fillColor = nothing.lineColor = kBlue;
        nothing.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
        EXPECT_FALSE(nothing.HitTest(20, 100, 0, 0, 100));
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), dib->bits()));
}

// The bar shows 40 % filled inside the rectangle's outline.
TEST_F(View, LoadingBarShowsFortyPercentFilled)
{
    SRectBar bar(0, 1000);
    bar.x1 = 10, bar.y1 = 10, bar.x2 = 110, bar.y2 = 50;
    bar.fillColor = kWhiteRgb << 8 | 0xFF;
    bar.lineColor = kGreen;
    bar.lineWidth = 2;
    bar.barFillColor = kRed;
    bar.barLineColor = kBlue;
    bar.barLineWidth = 0;
    bar.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    EXPECT_EQ(bar.BarRect(0, 0, 100), (Rect { 12, 12, 48, 48 }));
    for (const Probe& p : std::vector<Probe> { { 30, 30, kRedRgb }, { 47, 30, kRedRgb },
             { 51, 30, kWhiteRgb }, { 80, 30, kWhiteRgb }, { 10, 30, kGreenRgb } })
        EXPECT_EQ(Off(p.x, p.y, p.rgb), "");

    bar.barLineWidth = 2; // a changed bar is drawn anew, with its outline
    bar.Draw(canvas, 0, 0, 100, DRAW_FULL, 0);
    EXPECT_EQ(bar.BarRect(0, 0, 100), (Rect { 14, 14, 46, 46 }));
    EXPECT_EQ(Off(14, 30, kBlueRgb), "");
    EXPECT_EQ(Off(30, 30, kRedRgb), "");
}

// While dragged, each kind inverts its outline; drawing it again restores
// the picture. The selection handles sit outside the corners.
TEST_F(View, DragOutlineInvertsAndRestores)
{
    SEllips ellipse(0, 1000);
    ellipse.x1 = 20, ellipse.y1 = 20, ellipse.x2 = 120, ellipse.y2 = 80;
    SLine line(0, 1000);
    line.x1 = 20, line.y1 = 150, line.x2 = 220, line.y2 = 150;
    line.lineWidth = 2;
    line.lineType = LINE_ARROWS_BOTH;
    SRect rounded(0, 1000);
    rounded.cornerType = CORNER_ROUNDED;
    rounded.x1 = 150, rounded.y1 = 20, rounded.x2 = 250, rounded.y2 = 80;
    const std::vector<uint8_t> white(dib->bits(), dib->bits() + dib->sizeBytes());
    for (Shap* object : std::initializer_list<Shap*> { &ellipse, &line, &rounded })
        object->Draw(canvas, 0, 0, 100, DRAW_OUTLINE, 0);
    EXPECT_EQ(Off(20, 50, 0), ""); // the ellipse's left end
    EXPECT_EQ(Off(20, 20, kWhiteRgb), ""); // its box's corner
    EXPECT_EQ(Off(20, 150, 0), ""); // the line's tip
    EXPECT_EQ(Off(32, 154, 0), ""); // a wing of its head, 2 × 2 from the axis
    EXPECT_EQ(Off(200, 20, 0), ""); // the rounded rectangle's top edge
    EXPECT_EQ(Off(150, 20, kWhiteRgb), ""); // its cut-off corner
    ellipse.EndDrag();
    line.EndDrag();
    rounded.EndDrag();
    for (Shap* object : std::initializer_list<Shap*> { &ellipse, &line, &rounded }) {
        object->outlineX2 = object->x2; // the outline drawn before is recorded
        object->outlineY2 = object->y2;
        object->outlineX1 = object->x1;
        object->outlineY1 = object->y1;
        object->x1 += 1000; // moved out of sight: the old outline is erased
        object->x2 += 1000;
        object->Draw(canvas, 0, 0, 100, DRAW_OUTLINE, 0);
    }
    EXPECT_TRUE(std::equal(white.begin(), white.end(), dib->bits()));

    rounded.x1 -= 1000, rounded.x2 -= 1000;
    rounded.DrawHandles(canvas, 0, 0, 100);
    EXPECT_EQ(Off(147, 17, 0x0078D7), ""); // the top-left handle (144..150)
    EXPECT_EQ(Off(253, 83, 0x0078D7), ""); // the bottom-right handle (250..256)
}

// A damaged file may hold any number in any field: every kind still draws
// and hit-tests without overflowing, and its export either adds it or
// refuses with the SWF writer's error (an edge the format cannot hold).
TEST_F(View, FarOffValuesOfADamagedFileDrawAndExport)
{
    const int32_t big = INT32_MAX, small = INT32_MIN;
    std::vector<std::unique_ptr<Shap>> objects;
    for (int32_t width : { big, small, 0 }) {
        auto rect = std::make_unique<SRect>(0, 1000);
        rect->cornerType = CORNER_ROUNDED;
        rect->cornerRadius = width;
        objects.push_back(std::move(rect));
        auto bar = std::make_unique<SRectBar>(0, 1000);
        bar->barLineWidth = width;
        objects.push_back(std::move(bar));
        for (int type : { 0, 1, 2 }) {
            auto line = std::make_unique<SLine>(0, 1000);
            line->lineType = type;
            objects.push_back(std::move(line));
        }
        objects.push_back(std::make_unique<SEllips>(0, 1000));
        for (auto& o : objects) {
            o->lineWidth = width;
            o->x1 = small, o->y1 = big, o->x2 = big, o->y2 = small;
        }
    }
    HFStage stage;
    int depth = 1;
    for (auto& o : objects) {
        o->Draw(canvas, 16, 16, 999, DRAW_FULL, 0);
        o->HitTest(5, 5, 16, 16, 999);
        o->GetBounds(16, 16, 999);
        try {
            depth += o->AddToMovie(-5, -5, stage, nullptr, depth, 0);
        } catch (const SWFError&) {
            ++depth;
        }
        o->ReleaseResources();
    }
    EXPECT_EQ(depth, 1 + int(objects.size()));
}

// The renderer, counting the points it strokes and the points of the areas
// it resolves: the work a drawing takes.
class CountingArt : public CArt2D {
public:
    VecPath StrokePath(const VecPath& path, double width, int unused) override
    {
        VecPath stroke = CArt2D::StrokePath(path, width, unused);
        points += stroke.size();
        return stroke;
    }
    RenderedPath MakeRendered(const VecPath& path) override
    {
        RenderedPath area = CArt2D::MakeRendered(path);
        for (int i = 0; area && i < area.get()->n_segs; ++i)
            points += size_t(area.get()->segs[i].n_points);
        return area;
    }
    size_t points = 0;
};

// Ellipses of a damaged file, their corners far off and their line widths
// hundreds of millions of pixels (found by the fuzz target, whose corpus
// keeps them), froze the editor for a minute and more: a width that large is
// held on reading, and only what lies near the view is stroked and
// resolved. Each drawing, even at the largest zoom, takes a few thousand
// points at most; the bound only guards against that work.
TEST(ShapeDrawing, FarOffShapesWithHugeLineWidthsTakeLittleWork)
{
    kvtest::ScopedProfile profile;
    const std::filesystem::path corpus = std::filesystem::path(KV_TEST_DATA_DIR) / "fuzz" / "shap_list";
    auto dib = Dib::create(640, 400, 24);
    Canvas canvas(*dib);
    CountingArt art;
    art.Attach(nullptr, dib->bits(), dib->width(), dib->height(), dib->stride());
    CArt2D* previous = CArt2D::Current();
    CArt2D::SetCurrent(&art);
    for (const char* unit : { "slow-ellipse-huge-line-width", "slow-ellipses-huge-line-width" }) {
        SCOPED_TRACE(unit);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(corpus / unit, bytes).ok);
        ASSERT_FALSE(bytes.empty());
        // As the fuzz target reads them: the first byte picks the version.
        static constexpr int kVersions[] = { 1, 4, 5, 8, 16, 17, 19, 20 };
        ShapList list;
        try {
            Archive ar = Archive::forReading(std::span(bytes.data() + 1, bytes.size() - 1));
            list.Serialize(ar, kVersions[bytes[0] % 8]);
        } catch (const ArchiveException&) {
        }
        ASSERT_FALSE(list.objects.empty());
        for (auto& object : list.objects) {
            EXPECT_LE(std::abs(object->lineWidth), Shap::kMaxLineWidth);
            for (int zoom : { 100, 400, 999 }) {
                art.points = 0;
                object->Draw(canvas, 0, 0, zoom, DRAW_FULL, 100);
                EXPECT_LT(art.points, 5000u) << "kind " << int(object->type) << " at zoom " << zoom;
            }
            object->ReleaseResources();
        }
    }
    CArt2D::SetCurrent(previous);
}

} // namespace
} // namespace kv

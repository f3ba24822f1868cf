/*
 * Checks the path renderer in two ways: against cairo, which draws the same shapes on a canvas of
 * the same size, and against values worked out by hand. Points go through PolylinePath, CurvesPath
 * or EllipsePath, optionally through DashPath and StrokePath, and are then filled or hit-tested.
 * The comparison tests share expectClose and its bounds, which leave room for different
 * antialiasing but not for a different shape. The later tests cover clipping, blending,
 * transforms, hit tests and the current renderer.
 */
#include "core/render/art2d.h"
#include "coverage_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kv {
namespace {

using kvtest::ArtCanvas;
using kvtest::CairoCanvas;
using kvtest::compareCoverage;

// Both canvases use this size, which makes 32,000 pixels; a mean error of 0.002 then adds up to 64
// whole pixels.
constexpr int kW = 200;
constexpr int kH = 160;

// Our renderer against cairo stays within this mean coverage error per
// pixel of the picture (coverage 0 … 1), and within kMeanInkBound over the
// pixels either one touches.
constexpr double kMeanImageBound = 0.002;
// Needed for thin or small shapes: one covering 60 pixels could be missing altogether and stay
// below the bound for the whole picture.
constexpr double kMeanInkBound = 0.03;

// Needs at least one point. The path is left open, and callers close it where the stroke should
// have a join instead of two caps.
void cairoPolyline(cairo_t* cr, const std::vector<Point>& pts)
{
    cairo_new_path(cr);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i)
        cairo_line_to(cr, pts[i].x, pts[i].y);
}

void expectClose(ArtCanvas& ours, CairoCanvas& theirs)
{
    const auto d = compareCoverage(ours, theirs, kW, kH);
    ::testing::Test::RecordProperty("mean_error", std::to_string(d.meanOverImage));
    EXPECT_LT(d.meanOverImage, kMeanImageBound) << "ink " << d.inkA << " vs " << d.inkB;
    EXPECT_LT(d.meanOverInk, kMeanInkBound) << "ink " << d.inkA << " vs " << d.inkB;
    // The total coverage may differ by 1 % plus 2 pixels. This catches a shape that is slightly
    // too fat or too thin all round, and the 2 keeps tiny amounts of ink from failing.
    EXPECT_NEAR(d.inkA, d.inkB, 0.01 * d.inkB + 2);
}

TEST(CArt2DAgainstCairo, FilledPolygonsMatch)
{
    const std::vector<std::vector<Point>> shapes = {
        { { 10, 10 }, { 190, 30 }, { 120, 150 }, { 10, 10 } }, // triangle
        { { 20, 20 }, { 180, 20 }, { 20, 140 }, { 180, 140 }, { 20, 20 } }, // bow tie: crosses itself
        { { 30, 30 }, { 30, 130 }, { 170, 130 }, { 170, 30 } }, // counter-clockwise, left open
    };
    // The open shape needs no closing here, because cairo_fill closes open sub-paths itself. The
    // two halves of the bow tie wind in opposite directions, and both must be filled.
    for (const auto& pts : shapes) {
        SCOPED_TRACE(pts.size());
        ArtCanvas ours(kW, kH);
        ours.fill(ours.art.PolylinePath(pts));
        CairoCanvas theirs(kW, kH);
        cairoPolyline(theirs.cr, pts);
        cairo_set_fill_rule(theirs.cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(theirs.cr);
        expectClose(ours, theirs);
    }
}

TEST(CArt2DAgainstCairo, StrokesWithJoinsAndCapsMatch)
{
    // Miter limit 0 makes every join a bevel; caps are square.
    struct Case {
        std::vector<Point> pts;
        double width;
    };
    const Case cases[] = {
        { { { 20, 140 }, { 60, 20 }, { 100, 140 }, { 140, 20 }, { 180, 140 } }, 9 }, // sharp zigzag
        { { { 20, 80 }, { 180, 80 } }, 5 }, // straight, caps only
        { { { 30, 30 }, { 170, 30 }, { 170, 130 }, { 30, 130 }, { 30, 30 } }, 7 }, // closed rectangle
        { { { 40, 40 }, { 160, 60 }, { 50, 120 } }, 1 }, // hairline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ArtCanvas ours(kW, kH);
        CArt2D& art = ours.art;
        ours.fill(art.StrokePath(art.PolylinePath(c.pts), c.width, 0));
        CairoCanvas theirs(kW, kH);
        cairoPolyline(theirs.cr, c.pts);
        // Meeting end points do not close a path in cairo. Without this call the rectangle's first
        // corner would get two square caps, where a bevel join is expected.
        if (c.pts.front() == c.pts.back())
            cairo_close_path(theirs.cr);
        cairo_set_line_width(theirs.cr, c.width);
        cairo_set_line_join(theirs.cr, CAIRO_LINE_JOIN_BEVEL);
        cairo_set_line_cap(theirs.cr, CAIRO_LINE_CAP_SQUARE);
        cairo_stroke(theirs.cr);
        expectClose(ours, theirs);
    }
}

TEST(CArt2DAgainstCairo, DashedStrokesMatch)
{
    const std::vector<Point> pts = { { 10, 20 }, { 190, 20 }, { 190, 140 }, { 10, 100 } };
    struct Case {
        int kind;
        std::vector<double> pattern; // in widths
    };
    // Lengths alternate between drawn and skipped. With three of them cairo swaps the roles on the
    // second pass: 10 on, 2 off, 10 on, then 10 off, 2 on, 10 off.
    const Case cases[] = {
        { CArt2D::DashDot, { 10, 2, 2, 2 } },
        { CArt2D::DashPlain, { 5, 5 } },
        { CArt2D::DashDouble, { 10, 2, 10 } },
    };
    const double w = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ArtCanvas ours(kW, kH);
        CArt2D& art = ours.art;
        // Dashes are cut before the stroke widens the path, so each run gets its own square caps,
        // 1.5 pixels beyond either end at width 3. Cairo caps its dashes in the same way.
        ours.fill(art.StrokePath(art.DashPath(art.PolylinePath(pts), w, c.kind), w, 0));
        CairoCanvas theirs(kW, kH);
        // Cairo takes dash lengths in drawing units, so 10 widths become 30.
        std::vector<double> dashes;
        for (double d : c.pattern)
            dashes.push_back(d * w);
        cairoPolyline(theirs.cr, pts);
        cairo_set_dash(theirs.cr, dashes.data(), int(dashes.size()), 0);
        cairo_set_line_width(theirs.cr, w);
        cairo_set_line_join(theirs.cr, CAIRO_LINE_JOIN_BEVEL);
        cairo_set_line_cap(theirs.cr, CAIRO_LINE_CAP_SQUARE);
        cairo_stroke(theirs.cr);
        expectClose(ours, theirs);
    }
}

TEST(CArt2DAgainstCairo, EllipsesMatch)
{
    // The same four cubic curves through the same thirteen points; the
    // second ellipse's top crosses the buffer, its centre and its other
    // three sides millions of pixels below.
    struct Case {
        int cx, cy, rx, ry;
        double flatness, width;
    };
    // The second top lies at 1500070 − 1500000 = 70, inside the buffer's 160 rows.
    const Case cases[] = { { 100, 80, 90, 60, 0.1, 4 }, { 100, 1500070, 1500000, 1500000, 0.6, 6 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rx);
        const double k = 0.5566502463054187;
        // The control offsets are cut to whole pixels: 90 × k is 50.1 and becomes 50, 60 × k is
        // 33.4 and becomes 33. Keeping the fractions here would move cairo's curve.
        const int cx = c.cx, cy = c.cy, rx = c.rx, ry = c.ry, kx = int(rx * k), ky = int(ry * k);
        ArtCanvas ours(kW, kH);
        CArt2D& art = ours.art;
        VecPath ellipse = art.EllipsePath(cx, cy, rx, ry, c.flatness);
        // Fill first, then stroke on top. Cairo draws in the same order below, with
        // cairo_fill_preserve keeping the path for the stroke, so pixels touched by both blend
        // alike.
        ours.fill(ellipse);
        ours.fill(art.StrokePath(ellipse, c.width, 0));

        CairoCanvas theirs(kW, kH);
        cairo_t* cr = theirs.cr;
        cairo_move_to(cr, cx - rx, cy);
        cairo_curve_to(cr, cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry);
        cairo_curve_to(cr, cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy);
        cairo_curve_to(cr, cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry);
        cairo_curve_to(cr, cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, c.width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        cairo_stroke(cr);
        expectClose(ours, theirs);
    }
}

// Shapes reaching millions of pixels beyond the buffer (a far-off shape at a
// high zoom) show as they are: only what lies far outside is left out.
TEST(CArt2DAgainstCairo, FarReachingShapesMatch)
{
    // Large against a buffer of 200 × 160, so that edges enter and leave it far outside.
    const int far = 3000000;
    struct Case {
        const char* what;
        std::vector<Point> pts;
    };
    // The stroked ring leaves the buffer empty, while the filled one covers it. The folded loop
    // winds twice between x = 60 and x = 140, which the winding rule fills and an even-odd rule
    // would leave blank.
    const Case cases[] = {
        { "triangle with far corners", { { -far, 150 }, { far, 10 }, { far, far }, { -far, 150 } } },
        { "ring around the buffer",
            { { -far, -far }, { -far, far }, { far, far }, { far, -far }, { -far, -far } } },
        { "corner of a far square", { { 50, 40 }, { 50, far }, { far, far }, { far, 40 }, { 50, 40 } } },
        { "folded loop across the buffer",
            { { 20, -far }, { 20, far }, { 180, far }, { 180, -far }, { 60, -far }, { 60, far }, { 140, far },
                { 140, -far }, { 20, -far } } },
    };
    for (const Case& c : cases) {
        // Width 0 stands for filling the path, any other width for stroking it.
        for (double width : { 0.0, 9.0 }) {
            SCOPED_TRACE(std::string(c.what) + (width > 0 ? ", stroked" : ", filled"));
            ArtCanvas ours(kW, kH);
            CArt2D& art = ours.art;
            const VecPath path = art.PolylinePath(c.pts);
            // Both branches have to yield a VecPath by value, and the const path is kept, so the
            // fill works on a copy.
            ours.fill(width > 0 ? art.StrokePath(path, width, 0) : VecPath::copyOf(path.elements()));
            CairoCanvas theirs(kW, kH);
            cairoPolyline(theirs.cr, c.pts);
            // The lists repeat their first point at the end, so closing adds no visible edge but
            // turns the stroke's end caps into a join.
            cairo_close_path(theirs.cr);
            cairo_set_fill_rule(theirs.cr, CAIRO_FILL_RULE_WINDING);
            cairo_set_line_width(theirs.cr, width);
            cairo_set_line_join(theirs.cr, CAIRO_LINE_JOIN_BEVEL);
            width > 0 ? cairo_stroke(theirs.cr) : cairo_fill(theirs.cr);
            expectClose(ours, theirs);
        }
    }
}

TEST(CArt2D, FilledEllipseCoversItsArea)
{
    ArtCanvas canvas(400, 300);
    VecPath ellipse = canvas.art.EllipsePath(200, 150, 100, 50, 0.6);
    ASSERT_GE(ellipse.size(), 2u);
    // It starts and ends at (cx − rx, cy).
    EXPECT_EQ(ellipse[0].code, ART_MOVETO);
    EXPECT_DOUBLE_EQ(ellipse[0].x, 100);
    EXPECT_DOUBLE_EQ(ellipse[0].y, 150);
    EXPECT_DOUBLE_EQ(ellipse[ellipse.size() - 1].x, 100);
    EXPECT_DOUBLE_EQ(ellipse[ellipse.size() - 1].y, 150);

    canvas.fill(ellipse);
    double area = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            area += canvas.coverage(x, y);
    // The area is about 15,708 pixels and may be off by 157. The curve is replaced by straight
    // pieces, so an exact match is not expected.
    EXPECT_NEAR(area, std::numbers::pi * 100 * 50, 0.01 * std::numbers::pi * 100 * 50);
}

TEST(CArt2D, DashKindsGiveTheirRuns)
{
    ArtCanvas canvas(10, 10);
    CArt2D& art = canvas.art;
    const std::vector<Point> line = { { 0, 10 }, { 100, 10 } };
    // The plain pattern is 5 widths on and 5 off, 15 units each at width 3. The last run starts at
    // 90 and is cut by the end of the line at 100.
    VecPath dashed = art.DashPath(art.PolylinePath(line), 3, CArt2D::DashPlain);
    std::vector<std::pair<double, double>> runs;
    // A line element joins its point to the one before, so such a pair is a drawn run. A move
    // element starts the next run, and the gap before it is passed over.
    for (size_t i = 0; i + 1 < dashed.size(); ++i)
        if (dashed[i + 1].code == ART_LINETO)
            runs.emplace_back(dashed[i].x, dashed[i + 1].x);
    const std::vector<std::pair<double, double>> expected
        = { { 0, 15 }, { 30, 45 }, { 60, 75 }, { 90, 100 } };
    EXPECT_EQ(runs, expected);

    // Kind 0, unknown kinds and widths that are not positive leave the path as it is.
    for (auto [width, kind] : { std::pair { 3.0, 0 }, { 3.0, 7 }, { 0.0, 2 }, { -1.0, 1 }, { NAN, 2 } }) {
        VecPath same = art.DashPath(art.PolylinePath(line), width, kind);
        ASSERT_EQ(same.size(), 2u);
        EXPECT_EQ(same[1].x, 100);
    }
}

TEST(CArt2D, HitTestFollowsTheWinding)
{
    ArtCanvas canvas(200, 200);
    CArt2D& art = canvas.art;
    const std::vector<Point> square = { { 50, 50 }, { 150, 50 }, { 150, 150 }, { 50, 150 }, { 50, 50 } };
    RenderedPath area = art.MakeRendered(art.PolylinePath(square));
    EXPECT_TRUE(art.HitTest(area, 100, 100));
    EXPECT_TRUE(art.HitTest(area, 51, 149));
    EXPECT_FALSE(art.HitTest(area, 49, 100));
    EXPECT_FALSE(art.HitTest(area, 100, 160));

    // A stroke of width 6 reaches 3 to either side, so the left edge covers x from 47 to 53. The
    // middle of the square is now outside.
    RenderedPath outline = art.MakeRendered(art.StrokePath(art.PolylinePath(square), 6, 0));
    EXPECT_TRUE(art.HitTest(outline, 50, 100));
    EXPECT_TRUE(art.HitTest(outline, 52, 100));
    EXPECT_FALSE(art.HitTest(outline, 100, 100));
    // A RenderedPath that was given no shape must be accepted and contain nothing.
    EXPECT_FALSE(art.HitTest(RenderedPath {}, 100, 100));
}

TEST(CArt2D, OverlappingSubPathsFillOnce)
{
    // Two copies of a square, winding twice around its inside: the area is
    // covered once, in the fill colour exactly.
    ArtCanvas canvas(100, 100);
    CArt2D& art = canvas.art;
    const std::vector<Point> twice = { { 10, 10 }, { 90, 10 }, { 90, 90 }, { 10, 90 }, { 10, 10 }, { 10, 10 },
        { 90, 10 }, { 90, 90 }, { 10, 90 }, { 10, 10 } };
    VecPath path = art.PolylinePath(twice);
    // Element 5 is the first point of the second copy; as a move it starts a sub-path of its own.
    path[5].code = ART_MOVETO;
    // The colour's highest byte goes to the first, blue, byte of the pixel and its lowest byte is
    // the opacity, where FF replaces the background entirely.
    art.FillRendered(art.MakeRendered(path), 0x336699FF);
    const uint8_t* p = canvas.pixel(50, 50);
    EXPECT_EQ(p[0], 0x33); // blue
    EXPECT_EQ(p[1], 0x66);
    EXPECT_EQ(p[2], 0x99); // red
    EXPECT_EQ(canvas.coverage(5, 5), 0);
}

TEST(CArt2D, FillsStayInsideTheClipAndTheBuffer)
{
    ArtCanvas canvas(100, 80);
    CArt2D& art = canvas.art;
    // Covers the whole buffer and more, so the clip and the rectangle alone decide what gets
    // painted.
    const std::vector<Point> huge = { { -50, -50 }, { 500, -50 }, { 500, 500 }, { -50, 500 } };
    RenderedPath area = art.MakeRendered(art.PolylinePath(huge));

    // A clip reaching out of the buffer is cut to it.
    art.SetClip(Rect { 20, 10, 400, 30 });
    art.FillRendered(area, 0x000000FF);
    // The clip has to go first: the rectangle below lies outside it. Cut to the buffer, that
    // rectangle is columns 0 to 9 and rows 60 to 79.
    art.SetClip(std::nullopt);
    art.FillInRect(area, 0x000000FF, Rect { -10, 60, 10, 200 });
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inClip = x >= 20 && y >= 10 && y < 30;
            const bool inRect = x < 10 && y >= 60;
            // Exact values are fair here because the bounds fall on whole pixels and leave no
            // partly covered ones.
            ASSERT_EQ(canvas.coverage(x, y), (inClip || inRect) ? 1.0 : 0.0) << x << "," << y;
        }
    }

    // A detached renderer draws nothing.
    art.Detach();
    art.FillRendered(area, 0x000000FF);
    // This pixel lies outside both areas painted above and no clip is set, so any drawing after
    // the detach would show.
    EXPECT_EQ(canvas.coverage(50, 50), 0);
}

TEST(CArt2D, AlphaBlendsWithTheBackground)
{
    ArtCanvas canvas(20, 20);
    const std::vector<Point> square = { { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } };
    canvas.art.FillRendered(canvas.art.MakeRendered(canvas.art.PolylinePath(square)), 0x00000080);
    // Black at opacity 128 of 255 over white leaves 255 − 128 = 127; the margin of 2 allows for
    // rounding in the blend.
    EXPECT_NEAR(canvas.pixel(10, 10)[0], 255 - 128, 2);
}

TEST(CArt2D, AffineOperationsComposeAndTransform)
{
    CArt2D art;
    ArtAffine scale, rotate, both;
    art.AffineScale(scale, 2, 3);
    art.AffineRotate(rotate, 90);
    // The left operand is applied first. With the order swapped, (1, 1) would turn to (−1, 1) and
    // then scale to (−2, 3).
    art.AffineMultiply(both, scale, rotate);
    const std::vector<Point> pts = { { 1, 1 }, { 2, 1 } };
    VecPath moved = art.TransformPath(art.PolylinePath(pts), both);
    ASSERT_EQ(moved.size(), 2u);
    // Scaled to (2, 3), then turned a quarter: (−3, 2).
    EXPECT_NEAR(moved[0].x, -3, 1e-9);
    EXPECT_NEAR(moved[0].y, 2, 1e-9);
    ArtAffine identity;
    art.AffineIdentity(identity);
    EXPECT_EQ(identity, (ArtAffine { 1, 0, 0, 1, 0, 0 }));
}

TEST(CArt2D, CurvesPathIgnoresAnIncompleteGroup)
{
    CArt2D art;
    const std::vector<Point> pts = { { 0, 0 }, { 10, 0 }, { 20, 10 }, { 20, 20 }, { 99, 99 }, { 99, 99 } };
    // After the starting point a curve takes three points: two controls and an end. The first four
    // points make one curve ending at (20, 20), and the two left over are dropped.
    VecPath path = art.CurvesPath(pts, 0.5);
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path[path.size() - 1].x, 20);
    EXPECT_EQ(path[path.size() - 1].y, 20);
    EXPECT_EQ(art.CurvesPath({}, 0.5).size(), 0u);
    // An empty path still renders to an object that can be read, with no segments in it.
    EXPECT_EQ(art.MakeRendered(art.PolylinePath({})).get()->n_segs, 0);
}

TEST(CArt2D, CombineUnitesAreas)
{
    CArt2D art;
    uint8_t pixels[30 * 10 * 3];
    // The stride is 30 pixels of 3 bytes. The test asks for hits and reads no pixel, so the array
    // needs no initial values.
    art.Attach(nullptr, pixels, 30, 10, 90);
    RenderedPath a
        = art.MakeRendered(art.PolylinePath(std::vector<Point> { { 0, 0 }, { 10, 0 }, { 10, 10 } }));
    RenderedPath b
        = art.MakeRendered(art.PolylinePath(std::vector<Point> { { 20, 0 }, { 30, 0 }, { 30, 10 } }));
    RenderedPath both = art.Combine(a, b);
    // Two y units down, the first triangle spans x from 2 to 10 and the second from 22 to 30. The
    // point at 15 lies in the gap, which the union must not bridge.
    EXPECT_TRUE(art.HitTest(both, 9, 2));
    EXPECT_TRUE(art.HitTest(both, 29, 2));
    EXPECT_FALSE(art.HitTest(both, 15, 2));
}

TEST(CArt2D, CurrentRendererIsProcessWide)
{
    CArt2D art;
    CArt2D::SetCurrent(&art);
    EXPECT_EQ(CArt2D::Current(), &art);
    // Resetting also matters for later tests: the renderer is a local object, and the process-wide
    // pointer must not outlive it.
    CArt2D::SetCurrent(nullptr);
    EXPECT_EQ(CArt2D::Current(), nullptr);
}

} // namespace
} // namespace kv

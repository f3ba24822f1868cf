// Outline paths: the path operations on small hand-made paths, and glyph
// polygons against FreeType's own outline of the same glyph.
#include "objects/outline_path.h"

#include "core/render/glyph_outline_path.h"
#include "objects/text_device.h"
#include "platform/font_engine.h"
#include "swf/hf/hf_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kv {
namespace {

BezPath pathOf(std::vector<ArtBpath> elements)
{
    return BezPath::copyOf(elements);
}

ArtBpath move(double x, double y)
{
    return { ART_MOVETO, 0, 0, 0, 0, x, y };
}
ArtBpath line(double x, double y)
{
    return { ART_LINETO, 0, 0, 0, 0, x, y };
}
ArtBpath curve(double cx, double cy, double x, double y)
{
    return { ART_CURVETO, 0, 0, cx, cy, x, y };
}

// The pen positions of a polygon path, from its first move.
struct PenSum {
    int64_t x = 0, y = 0;
};
PenSum endOfContours(const HFPolygon& polygon, bool& closed)
{
    closed = true;
    PenSum start, pen;
    bool first = true;
    for (const HFPathPoint& p : polygon.Path()) {
        if (p.kind == HFPathPoint::kMove) {
            if (!first && (pen.x != start.x || pen.y != start.y))
                closed = false;
            start = pen = { p.x, p.y };
            first = false;
        } else if (p.straight)
            pen = { pen.x + p.x, pen.y + p.y };
        else
            pen = { pen.x + p.controlX + p.x, pen.y + p.controlY + p.y };
    }
    if (pen.x != start.x || pen.y != start.y)
        closed = false;
    return pen;
}

TEST(OutlinePath, QuadraticToCubicAndReversal)
{
    BezPath path = pathOf({ move(0, 0), curve(16, 0, 16, 16), line(0, 16) });
    QuadraticToCubic(path);
    // The cubic that traces the quadratic: its midpoint is the quadratic's
    // (0.25 P0 + 0.5 C + 0.25 P3 = (12, 4)).
    EXPECT_DOUBLE_EQ(path[1].x1, 32.0 / 3);
    EXPECT_DOUBLE_EQ(path[1].y1, 0);
    EXPECT_DOUBLE_EQ(path[1].x2, 16);
    EXPECT_DOUBLE_EQ(path[1].y2, 16.0 / 3);
    const ArtBpath& c = path[1];
    EXPECT_DOUBLE_EQ((0 + 3 * c.x1 + 3 * c.x2 + c.x3) / 8, 12);
    EXPECT_DOUBLE_EQ((0 + 3 * c.y1 + 3 * c.y2 + c.y3) / 8, 4);
    EXPECT_EQ(path[2].code, ART_LINETO);

    std::vector<ArtVpath> points;
    for (int i = 0; i < 8; ++i)
        points.push_back({ i == 0 ? ART_MOVETO : ART_LINETO, double(i), double(10 * i) });
    VecPath flat = VecPath::copyOf(points);
    ReversePathPoints(flat);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(flat[size_t(i)].code, i == 0 ? ART_MOVETO : ART_LINETO);
        EXPECT_DOUBLE_EQ(flat[size_t(i)].x, 7 - i);
    }
}

TEST(OutlinePath, JoiningAndScaling)
{
    // An empty piece gives the old path again, in a new block.
    BezPath path = pathOf({ move(1, 2), line(3, 4) });
    const ArtBpath* oldBlock = path.data();
    BezPath joined = AppendShiftedPath(NewEmptyPath(), std::move(path), 100);
    EXPECT_NE(joined.data(), oldBlock);
    ASSERT_EQ(PathElementCount(joined), 3u);
    EXPECT_DOUBLE_EQ(joined[1].x3, 3);

    joined = AppendShiftedPath(pathOf({ move(0, 0), curve(5, 0, 5, 5) }), std::move(joined), 10);
    ASSERT_EQ(PathElementCount(joined), 5u);
    EXPECT_DOUBLE_EQ(joined[3].x2, 15);
    EXPECT_DOUBLE_EQ(joined[3].x3, 15);

    ScaleAndMovePath(100, 200, 1.5, joined);
    EXPECT_DOUBLE_EQ(joined[1].x3, 100 + 4); // trunc(4.5)
    EXPECT_DOUBLE_EQ(joined[1].y3, 200 + 6);
}

TEST(OutlinePath, PolygonEdges)
{
    const BezPath path = pathOf({ move(10, 10), line(10, 10), line(20.7, 10), curve(20, 10, 30, 10),
        curve(40, 10, 40, 10), curve(40, 20, 40, 20), curve(50, 25, 40, 30), move(0, 0), line(-5, 0) });
    const std::unique_ptr<HFPolygon> polygon = PathToPolygon(path);
    ASSERT_NE(polygon, nullptr);
    const auto& p = polygon->Path();
    // Edges that go nowhere are left out; curves whose control point is an
    // end are straight; values handed over are cut toward zero.
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0].kind, HFPathPoint::kMove);
    EXPECT_EQ(p[1].x, 10); // to 20.7, cut to 20
    EXPECT_TRUE(p[2].straight); // control (20, 10) is the start
    EXPECT_EQ(p[2].x, 10);
    EXPECT_TRUE(p[3].straight); // control equals the end
    EXPECT_EQ(p[3].x, 10);
    EXPECT_TRUE(p[4].straight);
    EXPECT_EQ(p[4].y, 10);
    EXPECT_FALSE(p[5].straight);
    EXPECT_EQ(p[5].controlX, 10);
    EXPECT_EQ(p[5].controlY, 5);
    EXPECT_EQ(p[5].x, -10);
    EXPECT_EQ(p[5].y, 5);
    EXPECT_EQ(p[6].kind, HFPathPoint::kMove);
    EXPECT_EQ(p[7].x, -5);

    // Half-pixel points: the pen still comes back to the start.
    const std::unique_ptr<HFPolygon> half = PathToPolygon(
        pathOf({ move(0, 0), curve(3, 0, 3.5, 1.5), curve(4, 3, 2.5, 3.5), curve(1, 4, 0, 0) }));
    bool closed = false;
    endOfContours(*half, closed);
    EXPECT_TRUE(closed);

    EXPECT_EQ(PathToPolygon(BezPath {}), nullptr);
}

class GlyphPolygons : public ::testing::Test {
protected:
    std::shared_ptr<const Font> font = OpenObjectFont(LogFont::pointFont(480, "Arial"));
};

TEST_F(GlyphPolygons, MatchFreeTypesOutlineAndClose)
{
    for (char32_t code : { U'A', U'g', U'8', U'\u00E9', U'@' }) {
        SCOPED_TRACE(uint32_t(code));
        int32_t advance = 0;
        const std::unique_ptr<HFPolygon> polygon = GlyphPolygon(*font, code, advance);
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(advance, font->charAdvance(code));
        bool closed = false;
        endOfContours(*polygon, closed);
        EXPECT_TRUE(closed);

        // The polygon's pen positions lie on FreeType's contour points, in
        // whole pixels, y down from the top of the ascent.
        const GlyphOutline outline = *font->glyphOutline(code);
        const int32_t ascent = font->textMetrics().tmAscent;
        int32_t x = 0, y = 0;
        size_t contour = 0;
        for (const HFPathPoint& p : polygon->Path()) {
            if (p.kind != HFPathPoint::kMove)
                continue;
            x = p.x;
            y = p.y;
            const FixedPoint start = outline.contours.at(contour++).start;
            EXPECT_NEAR(x, start.x / 65536.0, 0.51);
            EXPECT_NEAR(y, ascent - start.y / 65536.0, 0.51);
        }
        EXPECT_EQ(contour, outline.contours.size());
    }
    int32_t advance = 0;
    EXPECT_EQ(GlyphPolygon(*font, U' ', advance)->Path().size(), 1u); // a blank glyph: its move alone
    EXPECT_EQ(advance, font->charAdvance(U' '));
}

TEST_F(GlyphPolygons, TextOutlinePlacesGlyphsAtThePen)
{
    int32_t advanceA = 0;
    const std::unique_ptr<HFPolygon> a = GlyphPolygon(*font, U'A', advanceA);
    const std::unique_ptr<HFPolygon> b = GlyphPolygon(*font, U'B', advanceA);

    // Each character moves the pen by its own advance, a space by the
    // space's (not the glyph's before it), so the last glyph of a caption
    // lands where the font's measure of the text before it ends.
    const auto movesOf = [](const HFPolygon& polygon) {
        std::vector<int32_t> moves;
        for (const HFPathPoint& p : polygon.Path())
            if (p.kind == HFPathPoint::kMove)
                moves.push_back(p.x);
        return moves;
    };
    const std::vector<int32_t> movesOfB = movesOf(*b);
    for (const char* before : { "A ", "Go to 1s ", "  ", "W  i " }) {
        const std::string text = std::string(before) + "B";
        const std::vector<int32_t> moves = movesOf(*TextOutlinePolygon(text, *font, 0, 0, 1.0));
        ASSERT_GE(moves.size(), movesOfB.size()) << text;
        const int32_t firstOfB = moves[moves.size() - movesOfB.size()];
        EXPECT_EQ(firstOfB, movesOfB.front() + font->textExtent(before).cx) << text;
    }
    // Scaled and moved.
    const std::unique_ptr<HFPolygon> moved = TextOutlinePolygon("A", *font, 100, 50, 2.0);
    EXPECT_EQ(moved->Path().front().x, 100 + 2 * a->Path().front().x);
    EXPECT_EQ(moved->Path().front().y, 50 + 2 * a->Path().front().y);
}

} // namespace
} // namespace kv

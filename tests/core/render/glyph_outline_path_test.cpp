#include "core/render/glyph_outline_path.h"

#include "core/render/art2d.h"
#include "coverage_canvas.h"
#include "freetype_glyphs.h"
#include "platform/font_engine.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The quadratic curves of a glyph path as the cubics that trace them,
// moved by (dx, dy).
BezPath toCubic(const BezPath& quad, double dx, double dy)
{
    BezPath out = BezPath::copyOf(quad.elements());
    double px = 0, py = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        ArtBpath& e = out[i];
        if (e.code == ART_CURVETO) {
            const double cx = e.x2, cy = e.y2;
            e.x1 = px + (cx - px) * 2 / 3;
            e.y1 = py + (cy - py) * 2 / 3;
            e.x2 = e.x3 + (cx - e.x3) * 2 / 3;
            e.y2 = e.y3 + (cy - e.y3) * 2 / 3;
        }
        px = e.x3;
        py = e.y3;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].x1 += dx, out[i].x2 += dx, out[i].x3 += dx;
        out[i].y1 += dy, out[i].y2 += dy, out[i].y3 += dy;
    }
    return out;
}

TEST(GlyphOutlinePath, GlyphsMatchFreeTypesRendering)
{
    // Large glyphs, so that the whole-pixel points stay close to the design.
    FontEngine fonts;
    const auto font = fonts.open(kvtest::arialFont(-160));
    const int ascent = font->textMetrics().tmAscent;
    kvtest::FreeTypeGlyphs reference(font->filePath(), 160);
    const int w = 240, h = 200, x0 = 20, y0 = 5;
    for (char32_t ch : std::u32string(U"Kg&@")) {
        SCOPED_TRACE(uint32_t(ch));
        int32_t advance = 0;
        BezPath path = GlyphOutlinePath(*font, ch, advance);
        ASSERT_TRUE(path);
        kvtest::ArtCanvas ours(w, h);
        ours.fill(ours.art.FlattenCurves(toCubic(path, x0, y0), 0.05));
        const long ftAdvance = reference.render(ch, x0, y0 + ascent, w, h);
        EXPECT_EQ(advance, (ftAdvance + 32) >> 6);
        const auto d = kvtest::compareCoverage(ours, reference, w, h);
        EXPECT_LT(d.meanOverImage, 0.01);
        EXPECT_NEAR(d.inkA, d.inkB, 0.02 * d.inkB);
    }
}

TEST(GlyphOutlinePath, ContoursAreClosedMovesLinesAndQuadratics)
{
    FontEngine fonts;
    const auto font = fonts.open(kvtest::arialFont(-100));
    int32_t advance = 0;
    BezPath o = GlyphOutlinePath(*font, U'O', advance);
    ASSERT_TRUE(o);
    EXPECT_EQ(advance, font->charAdvance(U'O'));
    int moves = 0;
    size_t start = 0;
    for (size_t i = 0; i <= o.size(); ++i) {
        if (i == o.size() || o[i].code == ART_MOVETO) {
            if (i > 0) {
                // The contour ends where it started.
                EXPECT_EQ(o[i - 1].x3, o[start].x3);
                EXPECT_EQ(o[i - 1].y3, o[start].y3);
            }
            if (i < o.size()) {
                ++moves;
                start = i;
            }
            continue;
        }
        EXPECT_TRUE(o[i].code == ART_LINETO || o[i].code == ART_CURVETO);
    }
    EXPECT_EQ(moves, 2);

    // y grows downward from the top of the ascent: the flat top of 'H' lies at
    // the ascent minus the capital height, its foot on the baseline.
    BezPath hPath = GlyphOutlinePath(*font, U'H', advance);
    double top = 1e9, bottom = -1e9;
    for (size_t i = 0; i < hPath.size(); ++i) {
        top = std::min(top, hPath[i].y3);
        bottom = std::max(bottom, hPath[i].y3);
    }
    const auto outline = font->glyphOutline(U'H');
    EXPECT_EQ(bottom, font->textMetrics().tmAscent);
    EXPECT_EQ(top, font->textMetrics().tmAscent - outline->metrics.gmptGlyphOrigin.y);

    // A blank glyph is an empty path with an advance; a missing one is none.
    BezPath space = GlyphOutlinePath(*font, U' ', advance);
    EXPECT_TRUE(space);
    EXPECT_EQ(space.size(), 0u);
    EXPECT_GT(advance, 0);
    advance = 0;
    EXPECT_FALSE(GlyphOutlinePath(*font, U'\U0001F600', advance));
    EXPECT_GT(advance, 0);
}

} // namespace
} // namespace kv

/*
 * Checks the outlines CArt2D::TextPath builds in two ways. The first test fills each glyph into an
 * ArtCanvas and uses compareCoverage to set it against FreeType's picture from the same font file.
 * The second reads the path's elements without drawing them and compares where the contours start
 * with the font's own advance.
 */
#include "core/render/art2d.h"
#include "coverage_canvas.h"
#include "freetype_glyphs.h"
#include "platform/font_engine.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(TextPath, GlyphsMatchFreeTypesRendering)
{
    FontEngine fonts;
    const LogFont lf = kvtest::arialFont(-48);
    const auto font = fonts.open(lf);
    const int ascent = font->textMetrics().tmAscent;
    kvtest::FreeTypeGlyphs reference(font->filePath(), 48);
    const int w = 80, h = 80, x0 = 10, y0 = 5;
    for (char32_t ch : std::u32string(U"Kelvo&Og@\u00E9")) {
        SCOPED_TRACE(uint32_t(ch));
        kvtest::ArtCanvas ours(w, h, &fonts);
        std::string text;
        appendUtf8(text, ch);
        ours.fill(ours.art.FlattenCurves(ours.art.TextPath(text, x0, y0, lf, 0, 1.0), 0.05));
        // TextPath is given the top of the line but FreeType the baseline, so the ascent is added;
        // without it the pictures would be shifted vertically.
        reference.render(ch, x0, y0 + ascent, w, h);
        const auto d = kvtest::compareCoverage(ours, reference, w, h);
        EXPECT_LT(d.meanOverImage, 0.002);
        EXPECT_LT(d.maximum, 0.15);
        EXPECT_NEAR(d.inkA, d.inkB, 0.01 * d.inkB + 1);
    }
}

TEST(TextPath, PenAdvancesByScaledAdvancePlusSpacing)
{
    FontEngine fonts;
    const LogFont lf = kvtest::arialFont(-20);
    const auto font = fonts.open(lf);
    CArt2D art;
    uint8_t pixel[3];
    art.Attach(&fonts, pixel, 1, 1, 3);
    // "II": the second I starts one advance (× scale) plus the spacing further right.
    for (double scale : { 0.5, 1.0, 2.5 }) {
        SCOPED_TRACE(scale);
        BezPath path = art.TextPath("II", 100, 50, lf, 7, scale);
        ASSERT_TRUE(path);
        std::vector<double> starts;
        for (size_t i = 0; i < path.size(); ++i)
            if (path[i].code == ART_MOVETO)
                starts.push_back(path[i].x3);
        ASSERT_EQ(starts.size(), 2u);
        // The scale applies to the advance but not to the spacing: at 2.5 the gap is 2.5 advances
        // plus 7.
        EXPECT_NEAR(starts[1] - starts[0], font->charAdvance(U'I') * scale + 7, 1e-9);
    }
    // A character the font lacks only moves the pen; no font engine gives none.
    EXPECT_EQ(art.TextPath("\xF0\x9F\x98\x80", 0, 0, lf, 0, 1).size(), 0u);
    art.Attach(nullptr, pixel, 1, 1, 3);
    EXPECT_FALSE(art.TextPath("I", 0, 0, lf, 0, 1));
}

} // namespace
} // namespace kv

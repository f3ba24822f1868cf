/*
 * Checks how FontEngine turns a LogFont into a usable font, against fonts installed on the
 * machine: Liberation and DejaVu files must be present for the face table to hold. fontOf builds
 * the requests, engine.open returns a shared font, and the tests then read its name, file,
 * metrics, advances and outlines. FreeType is loaded separately in one test as an independent
 * measure of the advances, and the last test shares an engine and a font between threads.
 */
#include "platform/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <thread>

namespace kv {
namespace {

LogFont fontOf(std::string_view face, int32_t height, int32_t weight = 400, bool italic = false)
{
    LogFont lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.setFaceName(face);
    return lf;
}

TEST(FontEngine, FacesResolveToMetricCompatibleFonts)
{
    struct Case {
        const char* face;
        int32_t weight;
        bool italic;
        const char* family;
        const char* file;
    };
    // The rows also cover a lower-case face name, weight 0 taken as regular, and a bold file
    // chosen by weight 700.
    const Case cases[] = {
        { "Arial", 400, false, "Liberation Sans", "LiberationSans-Regular.ttf" },
        { "arial", 700, false, "Liberation Sans", "LiberationSans-Bold.ttf" },
        { "Arial", 0, true, "Liberation Sans", "LiberationSans-Italic.ttf" },
        { "Times New Roman", 400, false, "Liberation Serif", "LiberationSerif-Regular.ttf" },
        { "Courier New", 400, false, "Liberation Mono", "LiberationMono-Regular.ttf" },
        { "Tahoma", 400, false, "DejaVu Sans", "DejaVuSans.ttf" },
        { "System", 700, false, "DejaVu Sans", "DejaVuSans-Bold.ttf" },
    };
    FontEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        auto font = engine.open(fontOf(c.face, -16, c.weight, c.italic));
        EXPECT_EQ(font->familyName(), c.family);
        EXPECT_EQ(std::filesystem::path(font->filePath()).filename(), c.file);
    }
    // An unknown face still gives a usable font.
    auto fallback = engine.open(fontOf("No Such Face 123", -16));
    EXPECT_GT(fallback->charAdvance(U'a'), 0);
}

TEST(FontEngine, HeightsFollowTheLogFontRules)
{
    FontEngine engine;
    // Negative: the character height.
    auto chars = engine.open(fontOf("Arial", -16));
    const TextMetrics& tm = chars->textMetrics();
    EXPECT_EQ(chars->pixelSize(), 16);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 16);
    EXPECT_GE(tm.tmAscent, 14);
    EXPECT_LE(tm.tmAscent, 15);
    EXPECT_NEAR(tm.tmAveCharWidth, 7, 1);

    // Positive: the cell height.
    auto cell = engine.open(fontOf("Arial", 100));
    EXPECT_NEAR(cell->textMetrics().tmHeight, 100, 1);
    // The cell includes the internal leading, so the character size must come out smaller than the
    // 100 asked for.
    EXPECT_LT(cell->pixelSize(), 100);

    // Zero: the default 12-point font; out-of-range heights are clamped.
    EXPECT_EQ(engine.open(fontOf("Arial", 0))->pixelSize(), 16);
    // INT_MIN has no positive counterpart in 32 bits, so plainly negating it would overflow; both
    // extremes must end at 8192.
    EXPECT_EQ(engine.open(fontOf("Arial", INT_MIN))->pixelSize(), 8192);
    EXPECT_EQ(engine.open(fontOf("Arial", INT_MAX))->pixelSize(), 8192);

    // A width twice the average character width doubles the advances.
    LogFont wide = fontOf("Arial", -40);
    const auto normal = engine.open(wide);
    // The width must be read from the font opened while lfWidth was still unset. Whole-pixel
    // widths and advances round, hence the tolerance of 2 below.
    wide.lfWidth = normal->textMetrics().tmAveCharWidth * 2;
    EXPECT_NEAR(engine.open(wide)->charAdvance(U'H'), 2 * normal->charAdvance(U'H'), 2);
}

TEST(FontEngine, AdvancesAreFreeTypesHorizontalAdvances)
{
    FontEngine engine;
    auto font = engine.open(fontOf("Arial", -40));
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, font->filePath().c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 40), 0);
    const std::string text = "Kelvo, fig. W@";
    int32_t sum = 0;
    for (char c : text) {
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING), 0);
        // FreeType gives the advance in 64ths of a pixel; adding 32 before the shift rounds to the
        // nearest pixel. An advance of 1000, or 15.625 pixels, becomes 1032 >> 6 = 16.
        const int32_t expected = int32_t((face->glyph->metrics.horiAdvance + 32) >> 6);
        EXPECT_EQ(font->charAdvance(char32_t(c)), expected) << c;
        sum += expected;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // The extent is the sum of the rounded advances, with no kerning between pairs.
    EXPECT_EQ(font->textExtent(text), (Size { sum, font->textMetrics().tmHeight }));
    // Characters are UTF-8: "é" is one character.
    EXPECT_EQ(font->textExtent("\xC3\xA9").cx, font->charAdvance(U'\u00E9'));
}

TEST(FontEngine, GlyphOutlinesAreClosedContoursOfLinesAndSplines)
{
    FontEngine engine;
    auto font = engine.open(fontOf("Arial", -64));
    struct Case {
        char32_t ch;
        size_t contours;
        bool curves;
    };
    for (const Case& c : { Case { U'O', 2, true }, Case { U'I', 1, false }, Case { U'i', 2, false },
             Case { U'B', 3, true } }) {
        SCOPED_TRACE(uint32_t(c.ch));
        const auto outline = font->glyphOutline(c.ch);
        ASSERT_TRUE(outline);
        ASSERT_EQ(outline->contours.size(), c.contours);
        bool sawSpline = false;
        for (const GlyphContour& contour : outline->contours) {
            ASSERT_FALSE(contour.curves.empty());
            for (const GlyphCurve& curve : contour.curves) {
                ASSERT_FALSE(curve.points.empty());
                if (curve.kind == GlyphCurve::Kind::QSpline) {
                    sawSpline = true;
                    EXPECT_GE(curve.points.size(), 2u);
                }
                for (FixedPoint p : curve.points) {
                    // Inside the black box, which is in whole pixels, y up.
                    const GlyphMetrics& m = outline->metrics;
                    // The points are 16.16 fixed point, so a whole pixel is 65536. The origin is
                    // the box's upper left corner: x runs right from it by gmBlackBoxX, y down by
                    // gmBlackBoxY.
                    EXPECT_GE(p.x, m.gmptGlyphOrigin.x * 65536);
                    EXPECT_LE(p.x, (m.gmptGlyphOrigin.x + int32_t(m.gmBlackBoxX)) * 65536);
                    EXPECT_LE(p.y, m.gmptGlyphOrigin.y * 65536);
                    EXPECT_GE(p.y, (m.gmptGlyphOrigin.y - int32_t(m.gmBlackBoxY)) * 65536);
                }
            }
            // The last curve itself ends at start, so drawing the curves in order closes the
            // contour.
            EXPECT_EQ(contour.curves.back().points.back(), contour.start);
        }
        EXPECT_EQ(sawSpline, c.curves);
        EXPECT_EQ(outline->metrics.gmCellIncX, font->charAdvance(c.ch));
    }

    // A space has an outline without contours, which differs from a missing glyph, where
    // glyphOutline gives nothing.
    const auto space = font->glyphOutline(U' ');
    ASSERT_TRUE(space);
    EXPECT_TRUE(space->contours.empty());
    EXPECT_GT(space->metrics.gmCellIncX, 0);

    // No glyph: no outline, but still an advance.
    EXPECT_FALSE(font->glyphOutline(U'\U0001F600'));
    EXPECT_GT(font->charAdvance(U'\U0001F600'), 0);
}

TEST(FontEngine, OutlineMetricsGrowWithTheSize)
{
    FontEngine engine;
    const OutlineTextMetrics small = engine.open(fontOf("Arial", -20))->outlineMetrics();
    EXPECT_EQ(small.otmEMSquare, 2048u);
    EXPECT_GT(small.rcFontBox.top, 0);
    EXPECT_LT(small.rcFontBox.bottom, 0);
    EXPECT_GT(small.otmAscent, 0);
    EXPECT_LT(small.otmDescent, 0);

    // The glyph-size probe of the text objects: the first character height
    // whose font box is taller than 51 pixels.
    int found = 0;
    int previous = 0;
    // Steps one pixel at a time and stops at the first hit; the box height may stay level between
    // sizes but not shrink.
    for (int h = 20; h < 100 && !found; ++h) {
        const FontBox box = engine.open(fontOf("Arial", -h))->outlineMetrics().rcFontBox;
        const int boxHeight = std::abs(box.bottom - box.top);
        EXPECT_GE(boxHeight, previous);
        previous = boxHeight;
        if (boxHeight > 51)
            found = h;
    }
    EXPECT_GT(found, 20);
    EXPECT_LT(found, 60);
}

TEST(FontEngine, MissingStylesAreSynthesised)
{
    FontEngine engine;
    const std::string face = "DejaVu Math TeX Gyre";
    auto upright = engine.open(fontOf(face, -64));
    // An absent face is replaced by another font, so the family name tells whether this one was
    // found.
    if (upright->familyName() != face)
        GTEST_SKIP() << "face not installed";
    auto slanted = engine.open(fontOf(face, -64, 400, true));
    const auto a = upright->glyphOutline(U'l');
    const auto b = slanted->glyphOutline(U'l');
    ASSERT_TRUE(a && b);
    EXPECT_GT(b->metrics.gmBlackBoxX, a->metrics.gmBlackBoxX + 3);
    auto bold = engine.open(fontOf(face, -64, 700));
    EXPECT_GT(bold->charAdvance(U'l'), upright->charAdvance(U'l'));
}

TEST(FontEngine, FontsServeSeveralThreadsAndOutliveTheEngine)
{
    // Declared outside the block so that it outlives the engine; the last check uses it after the
    // engine is destroyed.
    std::shared_ptr<const Font> kept;
    {
        FontEngine engine;
        kept = engine.open(fontOf("Arial", -30));
        // Both threads ask for the same 50 heights, -10 to -59, possibly at the same moment, and
        // take outlines from the one shared font.
        auto work = [&engine, &kept] {
            for (int i = 0; i < 50; ++i) {
                auto font = engine.open(fontOf("Arial", -(10 + i)));
                EXPECT_GT(font->textExtent("threads").cx, 0);
                EXPECT_TRUE(kept->glyphOutline(char32_t('a' + i % 26)));
            }
        };
        std::thread other(work);
        work();
        // The lambda holds engine by reference, so the thread has to finish before the block ends
        // and destroys it.
        other.join();
    }
    EXPECT_TRUE(kept->glyphOutline(U'Q'));
}

} // namespace
} // namespace kv

// FreeType's own rendering of single glyphs, as a coverage picture placed
// like an ArtCanvas, to check the outlines we build from the same font.
#pragma once

#include "platform/logfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {

inline kv::LogFont arialFont(int32_t height)
{
    kv::LogFont lf;
    lf.lfHeight = height;
    lf.setFaceName("Arial");
    return lf;
}

class FreeTypeGlyphs {
public:
    FreeTypeGlyphs(const std::string& path, int pixelSize)
    {
        EXPECT_EQ(FT_Init_FreeType(&m_library), 0);
        EXPECT_EQ(FT_New_Face(m_library, path.c_str(), 0, &m_face), 0);
        EXPECT_EQ(FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixelSize)), 0);
    }
    ~FreeTypeGlyphs()
    {
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    FreeTypeGlyphs(const FreeTypeGlyphs&) = delete;
    FreeTypeGlyphs& operator=(const FreeTypeGlyphs&) = delete;

    // Renders the character with its pen at (penX, baselineY) in a picture
    // of the given size; returns the horizontal advance in 26.6.
    long render(char32_t ch, int penX, int baselineY, int width, int height)
    {
        m_width = width;
        m_coverage.assign(size_t(width) * height, 0);
        EXPECT_EQ(FT_Load_Char(m_face, FT_ULong(ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        EXPECT_EQ(FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL), 0);
        const FT_Bitmap& bm = m_face->glyph->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = penX + m_face->glyph->bitmap_left + int(col);
                const int y = baselineY - m_face->glyph->bitmap_top + int(row);
                if (x >= 0 && y >= 0 && x < width && y < height)
                    m_coverage[size_t(y) * width + x] = bm.buffer[size_t(row) * bm.pitch + col] / 255.0;
            }
        }
        return m_face->glyph->metrics.horiAdvance;
    }
    double coverage(int x, int y) const { return m_coverage[size_t(y) * m_width + x]; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    int m_width = 0;
    std::vector<double> m_coverage;
};

} // namespace kvtest

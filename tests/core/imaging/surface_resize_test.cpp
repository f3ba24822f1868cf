/*
 * Checks smooth and nearest-neighbour resizing of surfaces. Small cases pin down rounding, column
 * choice, palette and 16-bit masks with values worked out by hand. The last test then shrinks a
 * larger generated picture and compares it with ImageMagick, which serves as an independent area
 * average; it is skipped where convert is not installed.
 */
#include "core/imaging/surface_resize.h"

#include "core/imaging/bmp_file.h"
#include "core/imaging/packed_dib.h"
#include "core/imaging/surface_bitmap.h"
#include "magick.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kv {
namespace {

TEST(SurfaceResize, SmoothAveragesRoundsAndClearsTheLowBit)
{
    SurfacePtr s = surface_alloc(2, 1, 32, 0xFF0000, 0xFF00, 0xFF);
    const uint8_t px[8] = { 0, 0, 100, 0xFF, 0, 0, 201, 0xFF };
    std::memcpy(s->row(0), px, 8);
    SurfacePtr r = surface_resize_smooth(*s, 1, 1);
    ASSERT_TRUE(r);
    // The mean of 100 and 201 is 150.5, which rounds to 151 and loses its low bit.
    EXPECT_EQ(r->row(0)[2], 150);
    EXPECT_EQ(r->row(0)[3], 0); // alpha is not kept
    EXPECT_FALSE(surface_resize_smooth(*s, 0, 1));
    // At an unchanged size the result equals the source, so neither the alpha nor the odd 201 is
    // touched.
    SurfacePtr same = surface_resize_smooth(*s, 2, 1);
    ASSERT_TRUE(same);
    EXPECT_TRUE(*same == *s);
}

TEST(SurfaceResize, NearestPicksTruncatedColumns)
{
    struct Case {
        int from, to;
        std::vector<int> columns;
    };
    // Column x reads from x · from / to, cut to a whole number. For 3 to 4 that is 0, 0.75, 1.5
    // and 2.25, giving 0, 0, 1, 2.
    for (const Case& c : { Case { 4, 3, { 0, 1, 2 } }, Case { 3, 4, { 0, 0, 1, 2 } } }) {
        SurfacePtr s = surface_alloc(c.from, 1, 8, 0, 0, 0);
        for (int x = 0; x < c.from; ++x)
            s->row(0)[x] = uint8_t(x);
        // Any palette byte that is not 0 will do; it shows that the palette travels with the
        // resized pixels.
        s->palette()[3] = 77;
        SurfacePtr r = surface_resize_nearest(*s, c.to, 1);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->palette()[3], 77);
        for (int x = 0; x < c.to; ++x)
            EXPECT_EQ(r->row(0)[x], c.columns[size_t(x)]) << c.from << "->" << c.to;
    }
}

TEST(SurfaceResize, SixteenBitChannelsStayInTheirMasks)
{
    SurfacePtr s = surface_alloc(2, 2, 16, 0xF800, 0x7E0, 0x1F);
    for (int y = 0; y < 2; ++y)
        s->row(y)[0] = 0x1F, s->row(y)[2] = 0x1F; // blue 31 everywhere
    SurfacePtr r = surface_resize_smooth(*s, 1, 1);
    uint16_t v = uint16_t(r->row(0)[0] | (r->row(0)[1] << 8));
    // Red and green must stay 0: averaging the 16-bit value as one number could spill across the
    // masks. Blue may drop from 31 to 30 when its low bit is cleared.
    EXPECT_EQ(v & 0xFFE0, 0);
    EXPECT_GE(v & 0x1F, 30);
}

// A picture with what screens show: flat panels, hard edges, gradients,
// text-like specks.
SurfacePtr screenPicture(int w, int h)
{
    SurfacePtr s = surface_alloc(w, h, 24, 0xFF0000, 0xFF00, 0xFF);
    // A fixed seed gives the same specks on every run, so the error measured below is repeatable.
    std::mt19937 rng(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = s->row(y) + x * 3;
            if (y < 20)
                p[0] = 200, p[1] = uint8_t(100 + x % 100), p[2] = 40; // title bar gradient
            else if (x < w / 3)
                p[0] = p[1] = p[2] = ((x / 4 + y / 6) % 7 == 0) ? 20 : 235; // text lines
            else
                p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = uint8_t(rng() % 64 + 96);
        }
    return s;
}

TEST(SurfaceResize, SmoothDownscaleMatchesImageMagickAreaAverage)
{
    if (!kvtest::haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    kvtest::TempDir dir;
    SurfacePtr s = screenPicture(300, 156);
    auto dib = dib_from_bitmap(*surface_to_bitmap(*s), BI_RGB, 24);
    ASSERT_TRUE(dib);
    ASSERT_TRUE(dib_save_file(dir / "in.bmp", *dib));
    for (auto [w, h] :
        { std::pair { 150, 78 }, std::pair { 75, 39 }, std::pair { 120, 67 }, std::pair { 37, 20 } }) {
        // The exclamation mark makes ImageMagick take the exact size instead of keeping the aspect
        // ratio, as 120 × 67 needs.
        const std::string size = std::to_string(w) + "x" + std::to_string(h) + "!";
        // For whole factors ImageMagick's box filter is the area average; for
        // fractional ones it weights whole pixels by their centres, and its
        // -scale is the area average.
        const bool whole = s->width() % w == 0 && s->height() % h == 0;
        // 300 × 156 to 150 × 78 or 75 × 39 divides evenly and uses the box filter; 120 × 67 and 37
        // × 20 do not and use -scale.
        std::vector<std::string> args = { "convert", (dir / "in.bmp").string() };
        for (const char* a : whole ? std::vector<const char*> { "-filter", "box", "-resize" }
                                   : std::vector<const char*> { "-scale" })
            args.push_back(a);
        for (const char* a : { "-depth", "8", "rgb:-" })
            args.push_back(a);
        // Three arguments from the end is just behind -resize or -scale, which take the size as
        // their value.
        args.insert(args.end() - 3, size);
        auto theirs = kvtest::programOutput(args);
        ASSERT_TRUE(theirs);
        // Three bytes per pixel without padding; the indexing below relies on it.
        ASSERT_EQ(theirs->size(), size_t(w * h * 3));
        SurfacePtr ours = surface_resize_smooth(*s, w, h);
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k) {
                    // ImageMagick writes red first and the surface blue first, so k = 0 reads byte
                    // 2.
                    int mine = ours->row(y)[x * 3 + 2 - k]; // blue, green, red bytes
                    worst = std::max(worst, std::abs(mine - int((*theirs)[size_t((y * w + x) * 3 + k)])));
                }
        // Clearing the low bit can already cost 1, so an exact match cannot be asked for.
        EXPECT_LE(worst, 2) << size;
    }
}

} // namespace
} // namespace kv

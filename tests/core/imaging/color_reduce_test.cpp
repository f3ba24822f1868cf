/*
 * Exercises the reduction of surfaces to palette indices or 32-bit pixels, and what surrounds it:
 * choosing and storing the 256-colour palette, the cached nearest-colour lookup, exact palettes
 * for pictures of few colours, and the test for records that can be exported as they are. The
 * selected palette is shared state: act_palette_select changes it and surface_reduce_colors uses
 * it without being handed one, so a select has to come before the reduction it is meant for.
 * Several tests also pack their result and decode it again to show that the layout survives.
 */
#include "core/imaging/color_reduce.h"

#include "core/imaging/act_palette.h"
#include "core/imaging/bmp_file.h"
#include "core/imaging/color_lookup.h"
#include "core/imaging/packed_dib.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface_bitmap.h"
#include "magick.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace kv {
namespace {

// Resets the shared palette after each test; otherwise a test that selects "mac" would change the
// indices a later one gets.
class ColorReduce : public testing::Test {
protected:
    void TearDown() override { act_palette_init(); }
};

// Gives the index the selected palette assigns to one colour. The masks put blue in the lowest
// byte, so the pixel is stored blue, green, red. Passing true treats the picture as opaque.
uint8_t reduceOne(uint8_t r, uint8_t g, uint8_t b)
{
    SurfacePtr s = surface_alloc(1, 1, 24, 0xFF0000, 0xFF00, 0xFF);
    s->row(0)[0] = b, s->row(0)[1] = g, s->row(0)[2] = r;
    return surface_reduce_colors(*s, REDUCE_PALETTE, true)->row(0)[0];
}

TEST_F(ColorReduce, MacTableAndNameRules)
{
    act_palette_select("mac");
    EXPECT_EQ(reduceOne(255, 0, 0), 35);
    EXPECT_EQ(reduceOne(0, 0, 0), 255);
    // "Windows" is a file name, not the built-in table: nothing changes.
    EXPECT_EQ(act_palette_select("Windows"), builtin_palette_mac());
    // "current" hands back the selection without changing it, so it still gives the table chosen
    // at the start of the test.
    EXPECT_EQ(act_palette_select("current"), builtin_palette_mac());
    EXPECT_EQ(act_palette_select("windows"), builtin_palette_windows());
}

TEST_F(ColorReduce, LookupKeepsLowestDuplicateAndCachesEmptyCells)
{
    // Entries 0 and 2 are the same colour, and the lower index has to win.
    uint8_t pal[4 * 3] = { 10, 10, 10, 200, 0, 0, 10, 10, 10, 100, 31, 31 };
    ColorLookup grid(pal, 4, 8);
    // The third argument gives cells 32 values wide, so (159, 0, 0) and (128, 31, 31) share the
    // one with red 128 to 159. From the first, entry 1 is 41 away in red alone, a squared distance
    // of 1681, against 5403 for entry 3.
    EXPECT_EQ(grid.find(10, 10, 10), 0);
    // The cell of (159, 0, 0) holds no entry: the first colour there decides
    // it, and later colours of that cell get the same answer although entry 3
    // is nearer to them.
    EXPECT_EQ(grid.find(159, 0, 0), 1);
    EXPECT_EQ(grid.find(128, 31, 31), 1);
    // A new lookup has no cached cell. From (128, 31, 31) entry 3 is at squared distance 28 * 28 =
    // 784 and entry 1 at 7106, so the answer depends on which colour of a cell is asked for first.
    ColorLookup fresh(pal, 4, 8);
    EXPECT_EQ(fresh.find(128, 31, 31), 3);
}

TEST_F(ColorReduce, EightBitPicturesGrowTo256Entries)
{
    // Sixteen palette entries of 3 bytes, which is why the loop below fills 48 bytes.
    SurfacePtr s = surface_create(3, 2, 8, 16, 0, 0, 0);
    for (int i = 0; i < 48; ++i)
        s->palette()[i] = 99;
    s->row(1)[2] = 7;
    // An 8-bit picture stays 8-bit even when 32-bit pixels are asked for: its own 16 entries and
    // its indices are kept, and the table is filled up from entry 16.
    SurfacePtr r = surface_reduce_colors(*s, REDUCE_ARGB32, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->palette_count(), 256);
    EXPECT_EQ(r->palette()[15 * 3], 99);
    EXPECT_EQ(0, std::memcmp(r->palette() + 16 * 3, "\x10\x20\x30\x11\x22\x33", 6));
    // Three one-byte pixels are padded to a multiple of 4.
    EXPECT_EQ(r->stride(), 4);
    EXPECT_EQ(r->row(1)[2], 7);
}

TEST_F(ColorReduce, AlphaDecidesTheFourBytePaletteForm)
{
    SurfacePtr s = surface_alloc(2, 1, 32, 0xFF0000, 0xFF00, 0xFF);
    // Alpha is the fourth byte of each pixel. At 50 a pixel still counts as solid, so two of them
    // give the plain form with 3-byte entries.
    s->row(0)[3] = 50, s->row(0)[7] = 50;
    SurfacePtr plain = surface_reduce_colors(*s, REDUCE_PALETTE, false);
    EXPECT_EQ(plain->red_mask(), 0u);
    EXPECT_EQ(plain->paletteEntrySize(), 3);

    // One pixel just below 50 switches the whole picture to 4-byte entries, marked by a red mask
    // of 1. That pixel gets index 128, whose entry is all zero, while entry 0 keeps alpha 255.
    s->row(0)[7] = 49;
    SurfacePtr rgba = surface_reduce_colors(*s, REDUCE_PALETTE, false);
    EXPECT_EQ(rgba->red_mask(), 1u);
    EXPECT_EQ(rgba->paletteEntrySize(), 4);
    EXPECT_EQ(rgba->row(0)[1], 128);
    EXPECT_EQ(0, std::memcmp(rgba->palette() + 128 * 4, "\0\0\0\0", 4));
    EXPECT_EQ(rgba->palette()[3], 255);
    // It packs and comes back with the 4-byte entries.
    SurfacePtr back = lossless_decode(lossless_encode(*rgba, PACK_ZLIB));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *rgba);

    // Mode 1: alpha, red, green, blue bytes; opaque pictures get alpha 255.
    s->row(0)[0] = 1, s->row(0)[1] = 2, s->row(0)[2] = 3;
    // The source bytes are blue 1, green 2, red 3 and alpha 50, so the order turns round to 0x32,
    // 3, 2, 1.
    SurfacePtr argb = surface_reduce_colors(*s, REDUCE_ARGB32, false);
    EXPECT_EQ(0, std::memcmp(argb->row(0), "\x32\x03\x02\x01", 4));
    EXPECT_EQ(surface_reduce_colors(*s, REDUCE_ARGB32, true)->row(0)[0], 255);
    // 2 is not a known mode, and the result is empty rather than a guess at one.
    EXPECT_FALSE(surface_reduce_colors(*s, 2, true));
}

TEST_F(ColorReduce, ExportReadiness)
{
    // Scrambled bytes compress badly, which keeps the packed records at 128 bytes or more. A
    // smooth picture could shrink below that and be refused for its size, hiding the rule under
    // test.
    auto noisy = [](SurfacePtr s) {
        for (size_t i = 0; i < s->unpacked_size(); ++i)
            s->data()[i] = uint8_t(i * 7919 >> 3);
        return s;
    };
    SurfacePtr p8 = noisy(surface_alloc(16, 16, 8, 0, 0, 0));
    PackedImage r = lossless_encode(*p8, PACK_ZLIB);
    ASSERT_GE(r.size(), 128u);
    EXPECT_EQ(record_is_export_ready(r, 3), 1);
    // One byte under the minimum of 128 is refused, though the full record passes.
    EXPECT_EQ(record_is_export_ready(std::span(r.data(), 127), 3), 0);
    EXPECT_EQ(record_is_export_ready(lossless_encode(*p8, PACK_LZO), 3), 0);
    // These masks leave the lowest byte to alpha, followed by red, green and blue, the order mode
    // 1 produces. Such a record is ready for mode 1 in the three zlib and deflate packings but not
    // for mode 3, which wants palette indices.
    SurfacePtr argb = noisy(surface_alloc(16, 16, 32, 0xFF00, 0xFF0000, 0xFF000000));
    EXPECT_EQ(record_is_export_ready(lossless_encode(*argb, PACK_ZLIB), 1), 1);
    EXPECT_EQ(record_is_export_ready(lossless_encode(*argb, PACK_ZLIB), 3), 0);
    EXPECT_EQ(record_is_export_ready(lossless_encode(*argb, PACK_ZLIB_SHORT), 1), 1);
    EXPECT_EQ(record_is_export_ready(lossless_encode(*argb, PACK_DEFLATE), 1), 1);
    SurfacePtr rgb = noisy(surface_alloc(16, 16, 24, 0xFF0000, 0xFF00, 0xFF));
    EXPECT_EQ(record_is_export_ready(lossless_encode(*rgb, PACK_ZLIB), 1), 0);
    // 8-bit over a shorter table of 3-byte entries: its own exact colours,
    // not the export's palette.
    SurfacePtr own = noisy(Surface::make(16, 16, 8, 16, 200, 0, 0, 0));
    const PackedImage ownRecord = lossless_encode(*own, PACK_ZLIB);
    EXPECT_EQ(record_is_export_ready(ownRecord, 1), 1);
    EXPECT_EQ(record_is_export_ready(ownRecord, 3), 0);
}

// Pictures of few colours become indices into a table of exactly their
// colours, the same colours mode 1 gives; a 257th colour ends that.
TEST_F(ColorReduce, FewColoursGetATableOfExactlyThoseColours)
{
    struct Case {
        const char* name;
        uint8_t depth;
        uint32_t red, green, blue;
        int colours; // distinct colours painted, in runs of two pixels
        bool exact; // expected to become 8-bit
    } cases[] = {
        { "24-bit, three colours", 24, 0xFF0000, 0xFF00, 0xFF, 3, true },
        { "32-bit, junk in the fourth byte", 32, 0xFF0000, 0xFF00, 0xFF, 40, true },
        { "32-bit, the export's byte order", 32, 0xFF00, 0xFF0000, 0xFF000000, 256, true },
        { "16-bit 5-6-5", 16, 0xF800, 0x07E0, 0x001F, 200, true },
        { "24-bit, 257 colours", 24, 0xFF0000, 0xFF00, 0xFF, 257, false },
        { "32-bit, a colour for every two pixels", 32, 0xFF0000, 0xFF00, 0xFF, 37 * 8, false },
    };
    // A wider picture of too many colours first: the rows' padding must not
    // keep what it left behind.
    SurfacePtr wide = surface_alloc(101, 16, 24, 0xFF0000, 0xFF00, 0xFF);
    for (size_t i = 0; i < wide->unpacked_size(); ++i)
        wide->data()[i] = uint8_t(i * 7919 >> 3);
    EXPECT_FALSE(surface_exact_palette(*wide));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 37 is odd and not a multiple of 4, so runs of two pixels cross from one row to the next
        // and the 8-bit result needs three bytes of padding per row. The 592 pixels make 296 runs,
        // the 37 * 8 colours of the last case.
        SurfacePtr s = surface_alloc(37, 16, c.depth, c.red, c.green, c.blue);
        const int bpp = s->bytesPerPixel();
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x) {
                // Pixel 36 ends row 0 and pixel 37 starts row 1; both halve to 18 and share a
                // colour. The multiplication then spreads neighbouring k over the channels, and
                // the mask keeps the bits this layout has.
                const uint32_t k = uint32_t((y * 37 + x) / 2 % c.colours);
                uint32_t v = ((k * 2654435761u) >> 8) & (c.red | c.green | c.blue);
                // Fills the byte outside the masks with values that differ within a run. If it
                // were counted as colour, the 40 colours of that case would split into many more.
                if (c.depth == 32 && c.blue == 0xFF)
                    v |= uint32_t(x * 13 + y) << 24;
                std::memcpy(s->row(y) + x * bpp, &v, size_t(bpp));
            }
        SurfacePtr few = surface_exact_palette(*s);
        ASSERT_EQ(bool(few), c.exact);
        if (!few)
            continue;
        EXPECT_EQ(few->depth(), 8);
        EXPECT_EQ(few->red_mask(), 0u);
        EXPECT_EQ(few->paletteEntrySize(), 3);
        // At most, not exactly: masking may fold two values of k into one colour.
        EXPECT_LE(few->palette_count(), c.colours);
        EXPECT_EQ(few->stride(), 40);
        for (int y = 0; y < few->height(); ++y)
            EXPECT_EQ(0, few->row(y)[37] | few->row(y)[38] | few->row(y)[39]) << "padding of row " << y;
        SurfacePtr argb = surface_reduce_colors(*s, REDUCE_ARGB32, true);
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x) {
                const uint8_t index = few->row(y)[x];
                ASSERT_LT(index, few->palette_count());
                // Each 32-bit pixel starts with alpha, so its colour begins one byte in and lines
                // up with the 3-byte entry.
                ASSERT_EQ(0, std::memcmp(few->palette() + index * 3, argb->row(y) + x * 4 + 1, 3))
                    << x << "," << y;
            }
        // It packs and comes back as it was.
        SurfacePtr back = lossless_decode(lossless_encode(*few, PACK_ZLIB));
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == *few);
    }
    // An 8-bit picture already has a palette, so there is no exact table to build.
    EXPECT_FALSE(surface_exact_palette(*surface_alloc(4, 4, 8, 0, 0, 0)));
}

TEST_F(ColorReduce, ActFilesLoadSaveAndShortFiles)
{
    kvtest::TempDir dir;
    act_palette_select("mac");
    ASSERT_EQ(act_palette_save(dir / "mac.act"), 1);
    // 256 entries of 3 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir / "mac.act"), 768u);
    act_palette_select("windows");
    EXPECT_EQ(act_palette_select((dir / "mac.act").string()), builtin_palette_mac());

    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the palette is read.
    std::ofstream(dir / "short.act", std::ios::binary) << "\x01\x02\x03\x04";
    ActPalette p = act_palette_select((dir / "short.act").string());
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[3], 4);
    // A file of 4 bytes replaces just the first 4; the rest stays as the previous selection left
    // it, here the Mac table loaded from mac.act.
    EXPECT_EQ(p[4], builtin_palette_mac()[4]);
    EXPECT_EQ(act_palette_load(dir / "missing.act"), 0);
}

TEST_F(ColorReduce, PaletteColoursMapLikeImageMagickRemap)
{
    if (!kvtest::haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    kvtest::TempDir dir;
    for (const char* name : { "windows", "mac" }) {
        // Must come before surface_reduce_colors below, which maps to whatever palette is
        // selected.
        const ActPalette pal = act_palette_select(name);
        // Every palette colour once, as a 16 × 16 picture.
        SurfacePtr s = surface_alloc(16, 16, 24, 0xFF0000, 0xFF00, 0xFF);
        for (int i = 0; i < 256; ++i) {
            uint8_t* p = s->row(i / 16) + (i % 16) * 3;
            p[0] = pal[i * 3 + 2], p[1] = pal[i * 3 + 1], p[2] = pal[i * 3];
        }
        auto dib = dib_from_bitmap(*surface_to_bitmap(*s), BI_RGB, 24);
        ASSERT_TRUE(dib_save_file(dir / "colours.bmp", *dib));
        // The same picture serves as the palette for -remap. Each of its colours is in that
        // palette, so with dithering off the nearest match is the colour itself.
        ASSERT_TRUE(dib_save_file(dir / "palette.bmp", *dib));
        auto theirs = kvtest::programOutput({ "convert", (dir / "colours.bmp").string(), "+dither", "-remap",
            (dir / "palette.bmp").string(), "-depth", "8", "rgb:-" });
        ASSERT_TRUE(theirs);
        SurfacePtr ours = surface_reduce_colors(*s, REDUCE_PALETTE, true);
        for (int i = 0; i < 256; ++i) {
            const uint8_t index = ours->row(i / 16)[i % 16];
            // Compares colours, not indices, since a colour that appears twice in the table may be
            // given either place.
            EXPECT_EQ(0, std::memcmp(ours->palette() + index * 3, theirs->data() + i * 3, 3))
                << name << " " << i;
        }
    }
}

} // namespace
} // namespace kv

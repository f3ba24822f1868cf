/*
 * Compares the BMP reader and writer with ImageMagick in both directions, then checks damaged
 * input and the palette rules without it. Files made by convert are loaded and their pixels
 * compared with its own decoding; DIBs built here are saved and decoded by it. rgbOf brings a
 * packed DIB into the byte order magickPixels returns, so both sides compare as plain vectors. The
 * two ImageMagick tests skip themselves where convert is not installed.
 */
#include "core/imaging/bmp_file.h"

#include "core/imaging/file_bytes.h"
#include "magick.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

// The picture of a DIB as red, green, blue bytes, top row first.
std::vector<uint8_t> rgbOf(const PackedDib& dib)
{
    auto bitmap = dib_to_bitmap(dib);
    std::vector<uint8_t> out;
    // An empty result cannot equal a real picture, so a failed conversion shows up as a mismatch.
    if (!bitmap)
        return out;
    for (int32_t y = 0; y < bitmap->height(); ++y)
        for (int32_t x = 0; x < bitmap->width(); ++x) {
            uint32_t v = bitmap->pixel(x, y);
            out.push_back(uint8_t(v >> 16));
            out.push_back(uint8_t(v >> 8));
            out.push_back(uint8_t(v));
        }
    return out;
}

TEST(BmpFile, ImageMagickFilesLoadWithTheirPixels)
{
    if (!kvtest::haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    kvtest::TempDir dir;
    const std::string src = (dir / "src.png").string();
    // The fixed seed keeps the picture the same from run to run. Thirteen pixels make rows that
    // need padding at each depth below 32 bits: 39 bytes become 40 at 24 bits, 2 become 4 at 1
    // bit.
    ASSERT_TRUE(kvtest::programOutput({ "convert", "-size", "13x7", "-seed", "3", "plasma:fractal", src }));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* format;
        int bits;
        uint32_t headerSize;
    };
    // The format is put in front of the file name and picks the header: bmp3 writes the 40-byte
    // one, bmp2 the 12-byte one.
    const Case cases[] = {
        { "w1", { "-type", "bilevel" }, "bmp3", 1, 40 },
        { "w4", { "-colors", "16", "-type", "palette" }, "bmp3", 4, 40 },
        { "w8", { "-colors", "200", "-type", "palette" }, "bmp3", 8, 40 },
        { "w24", { "-type", "truecolor" }, "bmp3", 24, 40 },
        { "w32",
            { "-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel", "-define",
                "bmp3:alpha=true" },
            "bmp3", 32, 40 },
        { "o1", { "-type", "bilevel" }, "bmp2", 1, 12 },
        { "o4", { "-colors", "16", "-type", "palette" }, "bmp2", 4, 12 },
        { "o8", { "-colors", "200", "-type", "palette" }, "bmp2", 8, 12 },
        { "o24", { "-type", "truecolor" }, "bmp2", 24, 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / (std::string(c.name) + ".bmp")).string();
        std::vector<std::string> args = { "convert", src };
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(std::string(c.format) + ":" + file);
        ASSERT_TRUE(kvtest::programOutput(args));
        auto bytes = read_file_bytes(file);
        ASSERT_TRUE(bytes);
        // These two asserts look at what convert really wrote, so a case cannot pass while testing
        // another depth. The bit count sits at byte 10 of the 12-byte header and at byte 14 of the
        // 40-byte one.
        ASSERT_EQ(readLe32(bytes->data() + 14), c.headerSize);
        ASSERT_EQ(readLe16(bytes->data() + 14 + (c.headerSize == 12 ? 10 : 14)), c.bits);

        auto dib = dib_load_file(file);
        ASSERT_TRUE(dib);
        // Loading turns a 12-byte header into the 40-byte form, so the loaded DIB has the same
        // header layout in each case.
        EXPECT_EQ(dib->header().biSize, 40u);
        auto theirs = kvtest::magickPixels(file);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(rgbOf(*dib), *theirs);
        // rgbOf leaves alpha out, so it is compared here. The options set one alpha for the whole
        // picture, which is why a single pixel is enough.
        if (c.bits == 32) {
            auto bitmap = dib_to_bitmap(*dib);
            auto rgba = kvtest::magickPixels(file, true);
            EXPECT_EQ(bitmap->pixel(0, 0) >> 24, (*rgba)[3]);
        }
    }
}

TEST(BmpFile, FilesWeWriteOpenInImageMagick)
{
    if (!kvtest::haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    kvtest::TempDir dir;
    for (int bits : { 1, 24, 32 }) {
        auto bitmap = Dib::create(11, 5, bits);
        // x * 20 and y * 50 reach 200 and x * y reaches 40, so no channel spills into the next:
        // blue follows x, green follows y, red both. Eleven pixels leave padding in the 1-bit and
        // 24-bit rows.
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 11; ++x)
                bitmap->setPixel(x, y,
                    bits == 1 ? ((x + y) % 3 ? 0xFFFFFF : 0)
                              : uint32_t(x * 20 | (y * 50) << 8 | (x * y) << 16));
        auto dib = dib_from_bitmap(*bitmap, BI_RGB, 0);
        ASSERT_TRUE(dib);
        const auto file = dir / ("ours" + std::to_string(bits) + ".bmp");
        ASSERT_TRUE(dib_save_file(file, *dib));
        auto theirs = kvtest::magickPixels(file.string());
        ASSERT_TRUE(theirs) << bits;
        EXPECT_EQ(rgbOf(*dib), *theirs) << bits;
    }
}

TEST(BmpFile, BareDibAndDamagedFiles)
{
    auto bitmap = Dib::create(3, 2, 24);
    bitmap->setPixel(1, 0, 0x123456);
    auto dib = dib_from_bitmap(*bitmap, BI_RGB, 0);
    std::vector<uint8_t> file = dib_write(*dib);
    EXPECT_EQ(readLe32(&file[2]), file.size());
    // 14 + 40, as a 24-bit DIB carries no palette here.
    EXPECT_EQ(readLe32(&file[10]), 54u);

    // Without the file header.
    std::vector<uint8_t> bare(file.begin() + 14, file.end());
    auto back = dib_read(bare);
    ASSERT_TRUE(back);
    EXPECT_EQ(dib_to_bitmap(*back)->pixel(1, 0), 0x123456u);

    // Every cut-short file fails cleanly.
    for (size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(dib_read(std::span<const uint8_t>(file.data(), n))) << n;

    // biSizeImage smaller than the rows, too many colours, odd header sizes.
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> f = file;
        writeLe32(&f[at], v);
        return f;
    };
    // Three 24-bit pixels take 9 bytes, padded to 12, so the two rows need 24 and a stated size of
    // 4 cannot hold them.
    EXPECT_FALSE(dib_read(patched(14 + 20, 4)));
    EXPECT_FALSE(dib_read(patched(14 + 0, 64)));
    // An 8-bit index reaches 256 colours at most, so 300 is refused. The bit count is patched as
    // well because the file was written with 24 bits.
    std::vector<uint8_t> eight = patched(14 + 32, 300);
    writeLe16(&eight[14 + 14], 8);
    EXPECT_FALSE(dib_read(eight));
    // At 24 bits a row of this width takes over 6 GB, more than a 32-bit size can express.
    EXPECT_FALSE(dib_read(patched(14 + 4, 0x7FFFFFFF)));
}

TEST(PackedDib, ColourCountsAndPalettes)
{
    BitmapInfoHeader h;
    struct Case {
        uint16_t bits;
        uint32_t used;
        uint32_t size;
        uint32_t count;
    };
    // A 12-byte header has no field for the colours used, so the 7 in the last case is ignored and
    // 8 bits give 256. With 40 bytes a nonzero count wins, even at 24 bits.
    for (const Case& c : { Case { 1, 0, 40, 2 }, Case { 4, 0, 40, 16 }, Case { 8, 0, 40, 256 },
             Case { 8, 7, 40, 7 }, Case { 16, 0, 40, 0 }, Case { 24, 3, 40, 3 }, Case { 8, 7, 12, 256 } }) {
        h.biBitCount = c.bits, h.biClrUsed = c.used, h.biSize = c.size;
        EXPECT_EQ(dib_color_count(h), c.count);
        EXPECT_EQ(dib_palette_size(h), c.count * (c.size == 12 ? 3u : 4u));
    }
    auto dib24 = dib_from_bitmap(*Dib::create(2, 2, 24), BI_RGB, 0);
    auto pal = dib_create_palette(*dib24);
    ASSERT_EQ(pal.size(), 256u);
    // 255 split into 3, 3 and 2 bits is 7, 7 and 3; times 32, 32 and 64 that gives 224, 224 and
    // 192.
    EXPECT_EQ(pal[255], (PaletteEntry { 224, 224, 192, 0 }));
    std::vector<uint8_t> block(40 + 16, 0);
    BitmapInfoHeader h16;
    h16.biWidth = 2, h16.biHeight = 2, h16.biBitCount = 16;
    h16.write(block.data());
    // Sixteen bits without a stored table gives an empty palette, unlike the 24-bit case above.
    EXPECT_TRUE(dib_create_palette(*PackedDib::fromBytes(block)).empty());
}

} // namespace
} // namespace kv

// The picture fixtures (made by tests/tools/make_image_fixtures.sh with
// ImageMagick, cjpeg and gifsicle) load to the pixels ImageMagick decodes from
// the same files, and every prefix of every fixture loads or fails cleanly.
#include "core/imaging/bmp_file.h"
#include "core/imaging/bmp_image.h"
#include "core/imaging/file_bytes.h"
#include "core/imaging/gif_file.h"
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/png_file.h"
#include "core/imaging/tga_file.h"
#include "image_checks.h"
#include "magick.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

enum class Format { Jpeg, Png, Tga, Bmp };

// How the loader's pixels follow from ImageMagick's: as they are, or
// premultiplied by alpha, after an uncompressed 32-bit TGA's faint alphas (4
// or less) are cleared.
enum class Alpha { Straight, Premultiplied, FaintClearedPremultiplied };

// One picture to load, with the depth expected after decoding and the rule that turns
// ImageMagick's pixels into the loader's.
struct Fixture {
    const char* name;
    Format format;
    int depth;
    Alpha alpha = Alpha::Straight;
};

// The depth is that of the decoded surface, not of the file: the 4-bit PNGs become 8-bit, 16 bits
// per channel becomes 24-bit, and BMPs come out as 24-bit whatever they store. Only the
// uncompressed 32-bit TGAs use the rule for faint alphas; the t10_32 one is just premultiplied.
const Fixture kFixtures[] = {
    { "colour.jpg", Format::Jpeg, 24 },
    { "colour444.jpg", Format::Jpeg, 24 },
    { "grey.jpg", Format::Jpeg, 24 },
    { "progressive.jpg", Format::Jpeg, 24 },
    { "grey.png", Format::Png, 8 },
    { "grey4.png", Format::Png, 8 },
    { "grey_alpha.png", Format::Png, 32, Alpha::Premultiplied },
    { "palette.png", Format::Png, 8 },
    { "palette4.png", Format::Png, 8 },
    { "rgb.png", Format::Png, 24 },
    { "rgb16.png", Format::Png, 24 },
    { "rgba.png", Format::Png, 32, Alpha::Premultiplied },
    { "interlaced.png", Format::Png, 24 },
    { "t2_24.tga", Format::Tga, 24 },
    { "t2_24_top.tga", Format::Tga, 24 },
    { "t2_24_id.tga", Format::Tga, 24 },
    { "t2_32.tga", Format::Tga, 32, Alpha::FaintClearedPremultiplied },
    { "t2_32_top.tga", Format::Tga, 32, Alpha::FaintClearedPremultiplied },
    { "t10_24.tga", Format::Tga, 24 },
    { "t10_24_top_id.tga", Format::Tga, 24 },
    { "t10_32.tga", Format::Tga, 32, Alpha::Premultiplied },
    { "w1.bmp", Format::Bmp, 24 },
    { "w4.bmp", Format::Bmp, 24 },
    { "w8.bmp", Format::Bmp, 24 },
    { "w24.bmp", Format::Bmp, 24 },
    { "os2_8.bmp", Format::Bmp, 24 },
};

PackedImage loadFile(Format format, const std::filesystem::path& path)
{
    switch (format) {
    case Format::Jpeg:
        return jpeg_load_file(path);
    case Format::Png:
        return png_load_file(path);
    case Format::Tga:
        return tga_load_file(path);
    case Format::Bmp:
        return bmp_load_file(path);
    }
    // Not reached for the four formats; an empty record counts as a failed load.
    return {};
}

// ImageMagick's pixels; JPEG decoded with the same inverse DCT and chroma
// upsampling as ours, TGA turned upright by its origin (ImageMagick keeps
// the stored order and notes the origin).
std::optional<std::vector<uint8_t>> theirPixels(const Fixture& f)
{
    std::vector<std::string> args = { "convert" };
    if (f.format == Format::Jpeg)
        args.insert(
            args.end(), { "-define", "jpeg:dct-method=float", "-define", "jpeg:fancy-upsampling=off" });
    args.push_back(kvtest::imageFixture(f.name).string());
    if (f.format == Format::Tga)
        args.push_back("-auto-orient");
    args.insert(args.end(), { "-depth", "8", "rgba:-" });
    return kvtest::programOutput(args);
}

// Changes ImageMagick's straight pixels in place into what the loader should give. The clearing
// has to come before the multiplication: an alpha of 3 becomes 0 and takes the colours to 0 with
// it.
void applyAlphaRule(std::vector<uint8_t>& rgba, Alpha rule)
{
    if (rule == Alpha::Straight)
        return;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        uint8_t& a = rgba[i + 3];
        if (rule == Alpha::FaintClearedPremultiplied && a <= 4)
            a = 0;
        // The division rounds down, as the results are compared byte for byte: 200 at alpha 128
        // gives 25600 / 255 = 100.
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = uint8_t(rgba[i + c] * a / 255);
    }
}

TEST(ImageFixtures, LoadToThePixelsImageMagickDecodes)
{
    if (!kvtest::haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        // The loaders return a packed record, so the pixels are reached by decoding it. The header
        // is read first to check that it was packed with zlib.
        PackedImage record = loadFile(f.format, kvtest::imageFixture(f.name));
        ASSERT_FALSE(record.empty());
        auto header = PackedImageHeader::read(record);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->method, PACK_ZLIB);
        SurfacePtr surface = lossless_decode(record);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->depth(), f.depth);

        auto theirs = theirPixels(f);
        ASSERT_TRUE(theirs);
        // Applied to their pixels rather than undone on ours, since premultiplying loses precision
        // and cannot be reversed exactly.
        applyAlphaRule(*theirs, f.alpha);
        const auto ours = kvtest::rgbaOf(*surface);
        // The two JPEG decoders may round differently, so a difference of 2 is allowed. The other
        // formats have to match exactly.
        if (f.format == Format::Jpeg)
            EXPECT_LE(kvtest::maxDifference(ours, *theirs), 2);
        else
            EXPECT_EQ(ours, *theirs);
    }
}

TEST(ImageFixtures, GifLoadsWithItsTransparentColour)
{
    if (!kvtest::haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    const auto file = kvtest::imageFixture("transparent.gif");
    GifStream gif = gif_load_file(file);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 1);
    const SavedImage& image = gif->SavedImages[0];
    GraphicsControlBlock control;
    // Reads the graphics control block saved with image 0, which names the transparent index.
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), 0, &control), GIF_OK);
    ASSERT_NE(control.TransparentColor, NO_TRANSPARENT_COLOR);
    // A colour map of the image's own takes precedence over the one shared by the whole file.
    const ColorMapObject* colours = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    ASSERT_TRUE(colours);
    // The image has to cover the whole screen, because the loop uses one index for both the GIF's
    // raster and ImageMagick's picture.
    ASSERT_EQ(image.ImageDesc.Width, gif->SWidth);
    ASSERT_EQ(image.ImageDesc.Height, gif->SHeight);

    auto theirs = kvtest::magickPixels(file.string(), true);
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->size(), size_t(gif->SWidth) * gif->SHeight * 4);
    int transparent = 0;
    for (int i = 0; i < gif->SWidth * gif->SHeight; ++i) {
        // The raster is read as plain rows from the top, so an interlaced picture must already
        // have been put in order when it was loaded.
        const int index = image.RasterBits[i];
        ASSERT_LT(index, colours->ColorCount);
        const uint8_t* t = theirs->data() + i * 4;
        // The colour under a transparent pixel carries no meaning, so its alpha alone is compared.
        if (index == control.TransparentColor) {
            ++transparent;
            EXPECT_EQ(t[3], 0) << i;
            continue;
        }
        const GifColorType& c = colours->Colors[index];
        EXPECT_EQ((std::vector<uint8_t> { c.Red, c.Green, c.Blue, 255 }),
            (std::vector<uint8_t> { t[0], t[1], t[2], t[3] }))
            << i;
    }
    // Without this a picture with no transparent pixel would pass, and the branch above would go
    // untested.
    EXPECT_GT(transparent, 0);
}

// Every cut-short copy of every fixture: non-JPEG files then fail; a JPEG may
// decode (the missing part is filled in) but only at its full size. Under the
// sanitizers this also shows that nothing is read or written out of bounds.
TEST(ImageFixtures, EveryPrefixLoadsOrFailsCleanly)
{
    kvtest::TempDir dir;
    std::vector<std::pair<std::string, Format>> files;
    for (const Fixture& f : kFixtures)
        files.emplace_back(f.name, f.format);
    // These two have no entry in the table of pixel comparisons. The GIF is listed as Jpeg merely
    // to fill the pair; it is recognised by its name below and does not reach the switch.
    for (const char* name : { "transparent.gif", "cmyk.jpg" })
        files.emplace_back(name, Format::Jpeg);
    for (const auto& [name, format] : files) {
        SCOPED_TRACE(name);
        auto bytes = read_file_bytes(kvtest::imageFixture(name));
        ASSERT_TRUE(bytes);
        const bool gif = name.ends_with(".gif");
        // Stays empty for formats other than JPEG. It gives the size a shortened JPEG must still
        // have.
        auto full = format == Format::Jpeg && !gif ? jpeg_decode(*bytes) : nullptr;
        // Runs from the empty prefix up to one byte short of the file, so the complete file is
        // left out and a failure can be demanded of each non-JPEG prefix.
        for (size_t n = 0; n < bytes->size(); ++n) {
            const std::span<const uint8_t> prefix(bytes->data(), n);
            if (gif) {
                EXPECT_FALSE(gif_read(prefix)) << n;
                continue;
            }
            switch (format) {
            case Format::Jpeg:
                if (auto s = jpeg_decode(prefix)) {
                    // If the whole file does not decode, no prefix of it may decode either.
                    ASSERT_TRUE(full) << n;
                    EXPECT_EQ(s->width(), full->width()) << n;
                    EXPECT_EQ(s->height(), full->height()) << n;
                }
                break;
            case Format::Png:
                EXPECT_FALSE(png_decode(prefix)) << n;
                break;
            case Format::Tga:
                EXPECT_FALSE(tga_decode(prefix)) << n;
                break;
            case Format::Bmp: {
                // bmp_load_file takes a path, so each prefix goes through the same file on disk.
                // Truncating matters if the file still holds an earlier fixture's longer data, and
                // the temporary stream closes it before the load.
                const auto cut = dir / "cut.bmp";
                std::ofstream(cut, std::ios::binary | std::ios::trunc)
                    .write(reinterpret_cast<const char*>(prefix.data()), std::streamsize(prefix.size()));
                EXPECT_TRUE(bmp_load_file(cut).empty()) << n;
                break;
            }
            }
        }
    }
}

} // namespace
} // namespace kv

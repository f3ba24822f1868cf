#include "core/imaging/jpeg_encode.h"

#include "core/imaging/file_bytes.h"
#include "core/imaging/pixel_masks.h"
#include "core/imaging/rgb_rows.h"
#include "image_checks.h"
#include "magick.h"
#include "support/run_process.h"
#include "support/screen_picture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::screenFormat;

constexpr int kWidth = 320, kHeight = 200;

const kvtest::ScreenPicture& picture()
{
    static const kvtest::ScreenPicture p = kvtest::makeScreenPicture(kWidth, kHeight);
    return p;
}

// A value of the given masks and width for the picture's pixel at (x, y).
uint32_t packed(const uint8_t* rgb, uint32_t rm, uint32_t gm, uint32_t bm, int depth)
{
    const PixelMasks m(rm, gm, bm, depth);
    return m.pack(rgb[0], rgb[1], rgb[2]);
}

// The picture as a surface of the depth and masks (8 bits: through its palette).
SurfacePtr surfaceOf(int depth, uint32_t rm, uint32_t gm, uint32_t bm)
{
    const auto& p = picture();
    const int entries = depth == 8 ? int(p.palette.size() / 3) : 0;
    SurfacePtr s = surface_create(kWidth, kHeight, uint8_t(depth), uint16_t(entries), rm, gm, bm);
    std::copy(p.palette.begin(), p.palette.begin() + entries * 3, s->palette());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* out = s->row(y) + x * s->bytesPerPixel();
            // A 32-bit pixel's spare byte holds noise the encoder must ignore.
            const uint32_t v = depth == 8
                ? p.index(x, y)
                : packed(p.pixel(x, y), rm, gm, bm, depth) | (depth == 32 ? (x * 37u) << 24 : 0);
            store_pixel(out, s->bytesPerPixel(), v);
        }
    return s;
}

// The picture in a pixel buffer of the screen format and row order.
std::unique_ptr<PixelBuffer> bufferOf(const ScreenPixelFormat& f, RowOrder order)
{
    const auto& p = picture();
    auto buffer = std::make_unique<PixelBuffer>(Size { kWidth, kHeight }, f.depth, order);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            buffer->setPixel(x, y,
                f.depth == 8 ? p.index(x, y)
                             : packed(p.pixel(x, y), f.red_mask, f.green_mask, f.blue_mask, f.depth));
    return buffer;
}

// The palette in the screen's form: red, green, blue, flags.
std::array<uint8_t, 1024> screenPalette()
{
    std::array<uint8_t, 1024> out {};
    const auto& p = picture().palette;
    for (size_t i = 0; i * 3 < p.size(); ++i)
        std::copy(p.begin() + i * 3, p.begin() + i * 3 + 3, out.begin() + i * 4);
    return out;
}

TEST(JpegEncode, ScreenContentAtQuality90)
{
    if (!kvtest::haveConvert() || !kvtest::onPath("jpeginfo"))
        GTEST_SKIP() << "ImageMagick convert or jpeginfo is not installed";
    kvtest::TempDir dir;
    const auto file = dir / "screen.jpg";
    const auto jpeg = jpeg_encode(*surfaceOf(24, 0xFF0000, 0xFF00, 0xFF), 90);
    ASSERT_FALSE(jpeg.empty());
    ASSERT_TRUE(write_file_atomically(file, jpeg));
    const auto check = kvtest::runProcess({ "jpeginfo", "-c", file.string() });
    EXPECT_TRUE(check.ok()) << check.out << check.err;
    EXPECT_NE(check.out.find("OK"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("320 x  200"), std::string::npos) << check.out;

    auto theirs = kvtest::magickPixels(file.string());
    ASSERT_TRUE(theirs);
    EXPECT_GE(kvtest::psnr(*theirs, picture().rgb), 35.0);
}

// The same picture stored every way the encoders read gives the very same
// JPEG bytes.
TEST(JpegEncode, EverySourceFormatGivesTheSameStream)
{
    const auto reference = jpeg_encode(*surfaceOf(24, 0xFF0000, 0xFF00, 0xFF), 90);
    ASSERT_FALSE(reference.empty());
    const auto palette = screenPalette();
    ScreenPixelFormat indexed = screenFormat(8, 0, 0, 0);
    indexed.palette = palette;
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
    };
    const Case cases[] = {
        { "surface 8", jpeg_encode(*surfaceOf(8, 0, 0, 0), 90) },
        { "surface 16 5-6-5", jpeg_encode(*surfaceOf(16, 0xF800, 0x7E0, 0x1F), 90) },
        { "surface 24 rgb", jpeg_encode(*surfaceOf(24, 0xFF, 0xFF00, 0xFF0000), 90) },
        { "surface 32", jpeg_encode(*surfaceOf(32, 0xFF0000, 0xFF00, 0xFF), 90) },
        { "bottom-up 24-bit buffer",
            jpeg_encode_dib(*bufferOf(screenFormat(24, 0xFF0000, 0xFF00, 0xFF), RowOrder::BottomUp), 90) },
        { "top-down 24-bit buffer",
            jpeg_encode_dib(*bufferOf(screenFormat(24, 0xFF0000, 0xFF00, 0xFF), RowOrder::TopDown), 90) },
        { "screen 32",
            [] {
                const auto f = screenFormat(32, 0xFF0000, 0xFF00, 0xFF);
                return jpeg_encode_surface(*bufferOf(f, RowOrder::TopDown), f, 90, nullptr);
            }() },
        { "screen 16",
            [] {
                const auto f = screenFormat(16, 0xF800, 0x7E0, 0x1F);
                return jpeg_encode_surface(*bufferOf(f, RowOrder::TopDown), f, 90, nullptr);
            }() },
        { "screen 8, given palette",
            jpeg_encode_surface(*bufferOf(screenFormat(8, 0, 0, 0), RowOrder::TopDown),
                screenFormat(8, 0, 0, 0), 90, palette.data()) },
        { "screen 8, the format's palette",
            jpeg_encode_surface(*bufferOf(indexed, RowOrder::TopDown), indexed, 90, nullptr) },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.jpeg == reference) << c.name;
    EXPECT_NE(jpeg_encode(*surfaceOf(24, 0xFF0000, 0xFF00, 0xFF), 50), reference);
}

// Pixels in the usual byte order go to libjpeg as they stand, the others are
// converted to red, green, blue first. Either way the stream must be the one
// the red, green, blue rows give. Noise in every channel, widths that do not
// fill a block and a single row are where a wrong channel order, a stray
// spare byte or a misread row would show.
TEST(JpegEncode, StoredRowsGiveTheSameStreamAsConvertedRows)
{
    struct Format {
        const char* name;
        int depth;
        uint32_t rm, gm, bm;
    };
    const Format formats[] = {
        { "16 5-6-5", 16, 0xF800, 0x7E0, 0x1F },
        { "16 5-5-5", 16, 0x7C00, 0x3E0, 0x1F },
        { "24 bgr", 24, 0xFF0000, 0xFF00, 0xFF },
        { "24 rgb", 24, 0xFF, 0xFF00, 0xFF0000 },
        { "32 bgrx", 32, 0xFF0000, 0xFF00, 0xFF },
        { "32 xbgr", 32, 0xFF000000, 0xFF0000, 0xFF00 },
        { "32 rgbx", 32, 0xFF, 0xFF00, 0xFF0000 },
    };
    const Size sizes[] = { { 1, 1 }, { 7, 1 }, { 33, 9 }, { 17, 40 } };
    for (const Format& f : formats)
        for (const Size size : sizes) {
            SCOPED_TRACE(testing::Message() << f.name << ", " << size.cx << "x" << size.cy);
            const int bytes = f.depth / 8;
            SurfacePtr surface
                = surface_create(uint16_t(size.cx), uint16_t(size.cy), uint8_t(f.depth), 0, f.rm, f.gm, f.bm);
            const ScreenPixelFormat screen = screenFormat(f.depth, f.rm, f.gm, f.bm);
            PixelBuffer buffer(size, f.depth, RowOrder::BottomUp);
            uint32_t seed = 12345;
            for (int y = 0; y < size.cy; ++y)
                for (int x = 0; x < size.cx; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    // Every bit varies, the bits no mask covers included.
                    const uint32_t v
                        = (seed >> 8 | seed << 24) & (f.depth == 32 ? 0xFFFFFFFFu : (1u << f.depth) - 1);
                    store_pixel(surface->row(y) + x * bytes, bytes, v);
                    buffer.setPixel(x, y, v);
                }

            // The reference: the rows converted pixel by pixel, encoded as
            // red, green, blue bytes.
            SurfacePtr rgb
                = surface_create(uint16_t(size.cx), uint16_t(size.cy), 24, 0, 0xFF, 0xFF00, 0xFF0000);
            const RgbRows convert(*surface);
            for (int y = 0; y < size.cy; ++y)
                convert.convert(surface->row(y), size.cx, rgb->row(y));
            const auto reference = jpeg_encode(*rgb, 85);
            ASSERT_FALSE(reference.empty());

            EXPECT_TRUE(jpeg_encode(*surface, 85) == reference) << "surface";
            EXPECT_TRUE(jpeg_encode_surface(buffer, screen, 85, nullptr) == reference) << "screen buffer";
            if (f.depth == 24 && f.bm == 0xFF) {
                EXPECT_TRUE(jpeg_encode_dib(buffer, 85) == reference) << "24-bit buffer";
            }
        }
}

TEST(JpegEncode, NothingToEncode)
{
    EXPECT_TRUE(jpeg_encode(*surface_create(0, 5, 24, 0, 0xFF0000, 0xFF00, 0xFF), 90).empty());
    EXPECT_TRUE(jpeg_encode_dib(PixelBuffer({ 4, 4 }, 32, RowOrder::BottomUp), 90).empty());
    const auto f = screenFormat(16, 0xF800, 0x7E0, 0x1F);
    EXPECT_TRUE(jpeg_encode_surface(PixelBuffer({ 4, 4 }, 32, RowOrder::TopDown), f, 90, nullptr).empty());
}

} // namespace
} // namespace kv

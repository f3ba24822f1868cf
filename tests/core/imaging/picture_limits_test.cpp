#include "core/imaging/picture_limits.h"

#include "core/imaging/bmp_file.h"
#include "core/imaging/file_bytes.h"
#include "core/imaging/gif_file.h"
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/packed_dib.h"
#include "core/imaging/png_file.h"
#include "image_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kv {
namespace {

TEST(PictureLimits, SidesAndAreaAtTheirBounds)
{
    struct Case {
        uint64_t width, height;
        bool tooLarge;
    } cases[] = {
        { 16384, 1, false }, { 16385, 1, true }, { 1, 16385, true },
        { 16384, 8192, false }, // 128 Mpixel exactly
        { 16384, 8193, true }, { 11586, 11586, true }, // both sides fit, the area does not
        { uint64_t(1) << 32, uint64_t(1) << 32, true }, // no overflow in the product
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_too_large(c.width, c.height), c.tooLarge) << c.width << " x " << c.height;
}

// Tiny files of one grey row (made with ImageMagick): every loader reads the
// row that is as wide as the limit and refuses the one a pixel wider.
TEST(PictureLimits, EveryLoaderRefusesPicturesAboveTheLimit)
{
    using Loader = std::function<bool(std::span<const uint8_t>)>;
    struct Format {
        const char* name;
        Loader load;
    } formats[] = {
        { "jpg", [](auto b) { return jpeg_decode(b) != nullptr; } },
        { "jpg", [](auto b) { return jpeg_decode_to_bitmap(b) != nullptr; } },
        { "png", [](auto b) { return png_decode(b) != nullptr; } },
        { "gif", [](auto b) { return gif_read(b) != nullptr; } },
        { "gif", [](auto b) { return gif_open(b) != nullptr; } },
        { "bmp",
            [](auto b) {
                auto dib = dib_read(b);
                return dib && dib_to_bitmap(*dib) != nullptr;
            } },
    };
    for (const Format& f : formats)
        for (int width : { 16384, 16385 }) {
            const std::string suffix = std::string(f.name) == "bmp" ? "_rle.bmp" : std::string(".") + f.name;
            const std::string name = "limits/wide" + std::to_string(width) + suffix;
            SCOPED_TRACE(name);
            auto bytes = read_file_bytes(kvtest::imageFixture(name.c_str()));
            ASSERT_TRUE(bytes);
            EXPECT_EQ(f.load(*bytes), width == 16384);
        }
}

// GIF images are refused from their descriptors, before giflib allocates
// them: also when each fits but all of them together hold too many pixels.
TEST(PictureLimits, GifImagesCountTogether)
{
    auto image = [](uint16_t width, uint16_t height) {
        return std::vector<uint8_t> { 0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
            uint8_t(height >> 8), 0, 2, 2, 0x44, 0x01, 0 }; // one pixel's codes, then the end
    };
    auto gif = [&](std::initializer_list<std::vector<uint8_t>> images) {
        std::vector<uint8_t> b
            = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255 };
        for (const auto& i : images)
            b.insert(b.end(), i.begin(), i.end());
        b.push_back(0x3B);
        return b;
    };
    EXPECT_TRUE(gif_open(gif({ image(1, 1), image(1, 1) })));
    EXPECT_TRUE(gif_open(gif({ image(16384, 4096), image(16384, 4096) })));
    EXPECT_FALSE(gif_open(gif({ image(16384, 4096), image(16384, 4096), image(1, 1) })));
    EXPECT_FALSE(gif_open(gif({ image(16385, 1) })));
    std::vector<uint8_t> wideScreen = gif({ image(1, 1) });
    wideScreen[7] = 0x50; // 20481 pixels wide
    EXPECT_FALSE(gif_open(wideScreen));
}

} // namespace
} // namespace kv

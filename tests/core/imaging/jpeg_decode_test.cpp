#include "core/imaging/jpeg_decode.h"

#include "core/imaging/file_bytes.h"
#include "image_checks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

TEST(JpegDecode, BitmapsAreUprightLikeSurfaces)
{
    for (const char* name : { "colour.jpg", "grey.jpg", "progressive.jpg" }) {
        SCOPED_TRACE(name);
        auto bytes = read_file_bytes(kvtest::imageFixture(name));
        ASSERT_TRUE(bytes);
        SurfacePtr surface = jpeg_decode(*bytes);
        auto bitmap = jpeg_decode_to_bitmap(*bytes);
        ASSERT_TRUE(surface && bitmap);
        EXPECT_EQ(surface->stride(), 112); // 37 × 3 rounded up to 4
        ASSERT_EQ(bitmap->width(), surface->width());
        ASSERT_EQ(bitmap->height(), surface->height());
        ASSERT_EQ(bitmap->bitCount(), 24);
        for (int y = 0; y < surface->height(); ++y)
            EXPECT_EQ(std::memcmp(bitmap->scanLine(y), surface->row(y), size_t(surface->width()) * 3), 0) << y;
    }
    // A grey picture fills all three bytes alike.
    SurfacePtr grey = jpeg_decode(*read_file_bytes(kvtest::imageFixture("grey.jpg")));
    const uint8_t* p = grey->row(5);
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
}

TEST(JpegDecode, RefusesWhatIsNotAColourOrGreyJpeg)
{
    auto cmyk = read_file_bytes(kvtest::imageFixture("cmyk.jpg"));
    ASSERT_TRUE(cmyk);
    EXPECT_FALSE(jpeg_decode(*cmyk));
    EXPECT_FALSE(jpeg_decode_to_bitmap(*cmyk));
    EXPECT_TRUE(jpeg_load_file(kvtest::imageFixture("cmyk.jpg")).empty());

    const std::vector<uint8_t> empty, garbage = { 0xFF, 0xD8, 0xFF, 0xC0, 0, 2, 1, 2, 3 };
    EXPECT_FALSE(jpeg_decode(empty));
    EXPECT_FALSE(jpeg_decode(garbage));
    EXPECT_FALSE(jpeg_decode_to_bitmap(garbage));
    EXPECT_TRUE(jpeg_load_file(kvtest::imageFixture("missing.jpg")).empty());
}

} // namespace
} // namespace kv

#include "core/imaging/tga_file.h"

#include "core/imaging/file_bytes.h"
#include "image_checks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

// A TGA header (18 bytes) for a true-colour picture, then the data.
std::vector<uint8_t> tga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth,
    std::vector<uint8_t> data, uint8_t descriptor = 0, std::vector<uint8_t> id = {})
{
    // Sized at once: GCC 12 misreads inserts that grow a small vector as
    // out of bounds.
    std::vector<uint8_t> f(18 + id.size() + data.size(), 0);
    f[0] = uint8_t(id.size());
    f[2] = type;
    f[12] = uint8_t(width), f[13] = uint8_t(width >> 8);
    f[14] = uint8_t(height), f[15] = uint8_t(height >> 8);
    f[16] = depth;
    f[17] = descriptor;
    std::copy(id.begin(), id.end(), f.begin() + 18);
    std::copy(data.begin(), data.end(), f.begin() + 18 + std::ptrdiff_t(id.size()));
    return f;
}

TEST(TgaFile, UncompressedAlphaRules)
{
    // Blue, green, red, alpha: faint alpha counts as 0, white of alpha 0
    // turns black, then colours are premultiplied.
    const auto file = tga(2, 4, 1, 32, { 10, 20, 30, 3, 255, 255, 255, 0, 10, 20, 30, 5, 40, 80, 200, 128 });
    SurfacePtr s = tga_decode(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->stride(), 16);
    EXPECT_EQ(
        kvtest::rgbaOf(*s), (std::vector<uint8_t> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 100, 40, 20, 128 }));

    // Run-length pictures keep every alpha as read.
    SurfacePtr rle = tga_decode(tga(10, 1, 1, 32, { 0x00, 10, 20, 30, 3 }));
    ASSERT_TRUE(rle);
    EXPECT_EQ(kvtest::rgbaOf(*rle), (std::vector<uint8_t> { 0, 0, 0, 3 }));
}

TEST(TgaFile, RunsCrossRowsAndStopAtTheLastPixel)
{
    // 3 × 2, stored bottom-up: a run of 4 (bottom row and one pixel above), a
    // literal of 1, then a run announcing 128 pixels of which 1 is left.
    const auto file = tga(10, 3, 2, 24, { 0x83, 1, 2, 3, /* */ 0x00, 4, 5, 6, /* */ 0xFF, 7, 8, 9 });
    SurfacePtr s = tga_decode(file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->stride(), 9);
    EXPECT_EQ(kvtest::rgbaOf(*s),
        (std::vector<uint8_t> { 3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, //
            3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255 }));
    // The same packets marked top-down.
    auto topDown = file;
    topDown[17] = 0x20;
    SurfacePtr t = tga_decode(topDown);
    ASSERT_TRUE(t);
    EXPECT_EQ(std::vector<uint8_t>(t->row(0), t->row(0) + 9), std::vector<uint8_t>(s->row(1), s->row(1) + 9));
}

TEST(TgaFile, ImageIdFieldIsSkipped)
{
    auto plain = read_file_bytes(kvtest::imageFixture("t2_24.tga"));
    auto withId = read_file_bytes(kvtest::imageFixture("t2_24_id.tga"));
    ASSERT_TRUE(plain && withId);
    ASSERT_GT((*withId)[0], 0);
    SurfacePtr a = tga_decode(*plain);
    SurfacePtr b = tga_decode(*withId);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(a->stride(), 13 * 3); // odd width: not padded
}

TEST(TgaFile, RefusesWhatItCannotReadWithoutReadingPastTheData)
{
    const std::vector<uint8_t> pixel = { 1, 2, 3 };
    auto colourMapped = tga(2, 1, 1, 24, pixel);
    colourMapped[1] = 1;
    auto idPastTheEnd = tga(2, 1, 1, 24, pixel);
    idPastTheEnd[0] = 200;
    const std::vector<std::vector<uint8_t>> bad = {
        tga(1, 1, 1, 8, { 0 }), // colour-mapped picture
        tga(3, 1, 1, 8, { 0 }), // greyscale
        tga(2, 1, 1, 16, { 0, 0 }), // 16 bits
        colourMapped, idPastTheEnd, tga(2, 0, 1, 24, {}), // empty picture
        tga(2, 2, 1, 24, pixel), // one pixel short
        tga(2, 65535, 65535, 24, pixel), // a header far larger than the data
        tga(10, 65535, 65535, 32, { 0xFF, 1, 2, 3, 4 }), tga(10, 2, 1, 24, { 0x81, 1, 2 }), // run cut short
        tga(10, 3, 1, 24, { 0x02, 1, 2, 3, 4, 5, 6, 7, 8 }), // literal cut short
        tga(10, 200, 1, 24, { 0x80, 1, 2, 3, 0x80, 1, 2, 3 }), // packets end early
        tga(2, 16384, 1, 32, std::vector<uint8_t>(16384 * 4)), // stride past 16 bits
    };
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(tga_decode(bad[i])) << i;
    EXPECT_TRUE(tga_load_file(kvtest::imageFixture("missing.tga")).empty());
}

} // namespace
} // namespace kv

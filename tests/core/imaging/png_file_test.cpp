/*
 * Checks PNG reading against one picture made by ImageMagick and against files built here byte by
 * byte. The builder writes correct lengths and checksums around any IDAT content and header values
 * it is given, so a test can damage one thing at a time. Refused data must give a null surface,
 * and a file that is not there an empty record.
 */
#include "core/imaging/png_file.h"

#include "core/imaging/file_bytes.h"
#include "image_checks.h"
#include "magick.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace kv {
namespace {

TEST(PngFile, AlphaIsPremultiplied)
{
    if (!kvtest::haveConvert())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    kvtest::TempDir dir;
    const auto file = dir / "pixel.png";
    ASSERT_TRUE(kvtest::programOutput({ "convert", "-size", "1x1", "xc:rgba(200,100,50,0.50196)", "-define",
        "png:color-type=6", file.string() }));
    SurfacePtr s = lossless_decode(png_load_file(file));
    ASSERT_TRUE(s);
    // Alpha 0.50196 × 255 is 128, and the colours are scaled by 128 / 255: 200 gives 100.4, stored
    // as 100, 100 gives 50 and 50 gives 25.
    EXPECT_EQ(kvtest::rgbaOf(*s), (std::vector<uint8_t> { 100, 50, 25, 128 }));
    EXPECT_EQ(s->red_mask(), 0xFFu);
    EXPECT_EQ(s->blue_mask(), 0xFF0000u);
}

// A PNG of a header and one IDAT chunk holding the given zlib stream.
std::vector<uint8_t> pngFile(uint32_t width, uint32_t height, uint8_t colourType, std::vector<uint8_t> idat)
{
    std::vector<uint8_t> f = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        auto be32 = [&](uint32_t v) {
            for (int s = 24; s >= 0; s -= 8)
                f.push_back(uint8_t(v >> s));
        };
        be32(uint32_t(data.size()));
        // The length counts the data alone but the CRC covers type and data, so the start is noted
        // after the length is written.
        const size_t start = f.size();
        f.insert(f.end(), type, type + 4);
        f.insert(f.end(), data.begin(), data.end());
        be32(uint32_t(crc32(0, f.data() + start, uInt(f.size() - start))));
    };
    // Width and height are big-endian; 8 is the bits per channel, and the last zeros are
    // compression, filter and interlace method.
    std::vector<uint8_t> ihdr = { uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8),
        uint8_t(width), uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
        8, colourType, 0, 0, 0 };
    chunk("IHDR", ihdr);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return f;
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& raw)
{
    // Goes into compress as the room available and comes back as the bytes written, hence the
    // resize afterwards.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

TEST(PngFile, DamagedFilesGiveNull)
{
    // A good 2 × 1 RGB picture first, so the cases below fail for their own reason.
    const std::vector<uint8_t> rows = { 0, 1, 2, 3, 4, 5, 6 };
    // The leading 0 in the row is its filter type; six colour bytes follow.
    SurfacePtr good = png_decode(pngFile(2, 1, 2, deflated(rows)));
    ASSERT_TRUE(good);
    EXPECT_EQ(kvtest::rgbaOf(*good), (std::vector<uint8_t> { 1, 2, 3, 255, 4, 5, 6, 255 }));

    auto badCrc = pngFile(2, 1, 2, deflated(rows));
    // The first byte of the IHDR checksum: 8 signature, 4 length, 4 type and 13 data bytes come
    // before it.
    badCrc[29] ^= 1;
    const std::vector<std::vector<uint8_t>> bad = {
        {}, { 1, 2, 3 }, badCrc, pngFile(2, 1, 2, { 1, 2, 3 }), // not a zlib stream
        pngFile(2, 2, 2, deflated(rows)), // a row missing
        pngFile(2, 1, 3, deflated({ 0, 0 })), // palette picture without a palette
        pngFile(70000, 1, 2, deflated(rows)), // wider than a surface
        pngFile(20000, 60000, 2, deflated(rows)), // far more rows than the data could hold
    };
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(png_decode(bad[i])) << i;
    EXPECT_TRUE(png_load_file(kvtest::imageFixture("missing.png")).empty());
}

} // namespace
} // namespace kv

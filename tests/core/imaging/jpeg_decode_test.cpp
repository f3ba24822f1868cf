#include "core/imaging/jpeg_decode.h"

#include "core/imaging/file_bytes.h"
#include "image_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

// Also for data cut short, whose missing rows libjpeg fills in: the bitmap
// starts out black, the surface as the memory came, so a row left unwritten
// would differ.
TEST(JpegDecode, BitmapsAreUprightLikeSurfaces)
{
    for (const char* name : { "colour.jpg", "grey.jpg", "progressive.jpg" })
        for (const bool cut : { false, true }) {
            SCOPED_TRACE(testing::Message() << name << (cut ? ", cut short" : ""));
            auto bytes = read_file_bytes(kvtest::imageFixture(name));
            ASSERT_TRUE(bytes);
            if (cut)
                bytes->resize(bytes->size() * 3 / 4);
            SurfacePtr surface = jpeg_decode(*bytes);
            auto bitmap = jpeg_decode_to_bitmap(*bytes);
            ASSERT_TRUE(surface && bitmap);
            EXPECT_EQ(surface->stride(), 112); // 37 × 3 rounded up to 4
            ASSERT_EQ(bitmap->width(), surface->width());
            ASSERT_EQ(bitmap->height(), surface->height());
            ASSERT_EQ(bitmap->bitCount(), 24);
            for (int y = 0; y < surface->height(); ++y) {
                EXPECT_EQ(std::memcmp(bitmap->scanLine(y), surface->row(y), size_t(surface->width()) * 3), 0)
                    << y;
                EXPECT_EQ(surface->row(y)[111], 0) << "padding of row " << y; // surfaces compare it too
            }
        }
    // A grey picture fills all three bytes alike.
    SurfacePtr grey = jpeg_decode(*read_file_bytes(kvtest::imageFixture("grey.jpg")));
    const uint8_t* p = grey->row(5);
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
}

// Where the data ends before the picture does, the rows decoded so far stay
// and the rest are grey, as libjpeg makes them, but filled without running
// its decoder over them: a few bytes can announce a huge picture. A header
// whose data ends before its scan is no picture.
TEST(JpegDecode, RowsPastTheEndOfTheDataAreGrey)
{
    const auto whole = read_file_bytes(kvtest::imageFixture("colour.jpg"));
    ASSERT_TRUE(whole);
    const SurfacePtr full = jpeg_decode(*whole);
    ASSERT_TRUE(full);
    auto isGrey = [](const Surface& surface, int y) {
        const uint8_t* row = surface.row(y);
        return std::all_of(row, row + surface.width() * 3, [](uint8_t b) { return b == 0x80; });
    };
    std::vector<uint8_t> cut(whole->begin(), whole->begin() + std::ptrdiff_t(whole->size() * 3 / 4));
    const SurfacePtr part = jpeg_decode(cut);
    ASSERT_TRUE(part);
    EXPECT_EQ(std::memcmp(part->row(0), full->row(0), 8 * 3), 0); // the first block's data is there
    EXPECT_FALSE(isGrey(*full, full->height() - 1));
    EXPECT_TRUE(isGrey(*part, part->height() - 1));

    // The same scan's first bytes under a header that announces 4000 × 3000.
    constexpr size_t kFrameHeader = 158; // its start of frame: height, width at +5
    ASSERT_EQ((*whole)[kFrameHeader + 1], 0xC0);
    cut.resize(700);
    const uint8_t size[] = { 3000 >> 8, 3000 & 0xFF, 4000 >> 8, 4000 & 0xFF };
    std::copy(std::begin(size), std::end(size), cut.begin() + kFrameHeader + 5);
    const SurfacePtr huge = jpeg_decode(cut);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width(), 4000);
    EXPECT_EQ(huge->height(), 3000);
    EXPECT_TRUE(isGrey(*huge, 2999));

    // Headers whose data ended before the scan (a marker's length past
    // the end): no row, no picture.
    for (const char* name : { "slow-unit-0b07edc87ceeb88b8abb6e382e077547e245575f",
             "slow-unit-7763e202215d9bba04a2bf5dc1ce507d4fce1a23",
             "slow-unit-88db6e1323ebe040b16e112819fb2d1ce9cb4508" }) {
        const auto bytes = read_file_bytes(kvtest::imageFixture(std::string("../fuzz/jpeg_loader/") + name));
        ASSERT_TRUE(bytes) << name;
        EXPECT_FALSE(jpeg_decode(*bytes)) << name;
        EXPECT_FALSE(jpeg_decode_to_bitmap(*bytes)) << name;
    }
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

// Every scan of a progressive picture goes over the whole picture again, so a
// small file that repeats one scan many times costs as much as a huge one.
// libjpeg only warns about a repeated scan; the decoder stops at a sane count.
TEST(JpegDecode, RefusesProgressivePicturesWithTooManyScans)
{
    auto bytes = read_file_bytes(kvtest::imageFixture("progressive.jpg"));
    ASSERT_TRUE(bytes);
    const std::vector<uint8_t>& b = *bytes;
    // The last scan: from its SOS marker to the end-of-image marker.
    size_t lastScan = 0;
    for (size_t i = 2; i + 4 <= b.size() && b[i] == 0xFF && b[i + 1] != 0xD9;) {
        if (b[i + 1] == 0xDA) {
            lastScan = i;
            break; // entropy-coded data follows; the last scan is found below
        }
        i += 2 + (size_t(b[i + 2]) << 8 | b[i + 3]);
    }
    ASSERT_NE(lastScan, 0u);
    size_t end = b.size() - 2;
    ASSERT_EQ(b[end], 0xFF);
    ASSERT_EQ(b[end + 1], 0xD9);
    for (size_t i = end; i > lastScan; --i)
        if (b[i - 1] == 0xFF && b[i] == 0xDA) {
            lastScan = i - 1;
            break;
        }
    auto repeated = [&](int times) {
        std::vector<uint8_t> out(b.begin(), b.begin() + long(end));
        for (int n = 0; n < times; ++n)
            out.insert(out.end(), b.begin() + long(lastScan), b.begin() + long(end));
        out.insert(out.end(), { 0xFF, 0xD9 });
        return out;
    };
    EXPECT_TRUE(jpeg_decode(repeated(50)));
    EXPECT_FALSE(jpeg_decode(repeated(600)));
    EXPECT_FALSE(jpeg_decode_to_bitmap(repeated(600)));
}

} // namespace
} // namespace kv

// Bitmap definition tags: bodies, lossless data read back by the tests' own
// reader, and lossless bitmaps decoded by ffmpeg.
#include "swf/swf_bitmap_tags.h"

#include "support/run_process.h"
#include "support/same_bytes.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_stream.h"
#include "swf_bytes.h"
#include "swf_read_back.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <vector>
#include <zlib.h>

using namespace kv;
using kvtest::Hex;

namespace {

using Bytes = std::vector<uint8_t>;

// Character ids come from a shared counter. Resetting it before each test lets the expected bytes
// contain fixed ids, starting at 1.
class BitmapTags : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }
};

// Deterministic bytes that do not compress to nothing.
Bytes Noise(size_t n, uint32_t seed)
{
    Bytes out(n);
    for (auto& b : out) {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on every run. The
        // top byte is used because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return out;
}

// An image of the format: palette (format 3) and padded rows. Padding bytes
// are zero; 16-bit pixels keep their reserved top bit clear.
struct TestImage {
    // tableSize is 0 except in format 3, and the palette is then empty.
    int format, width, height, tableSize;
    bool alpha;
    Bytes palette, rows;
};

// Fills palette and rows from noise, then bends the values to what the format allows, so that a
// reader can return them unchanged.
TestImage MakeImage(int format, int width, int height, bool alpha, uint32_t seed)
{
    TestImage im { format, width, height, format == 3 ? 7 : 0, alpha, {}, {} };
    const size_t rowBytes = LosslessRowBytes(format, width);
    im.palette = Noise(size_t(im.tableSize) * (alpha ? 4 : 3), seed);
    // Entries are R, G, B, A. A colour of 200 under alpha 128 becomes 200 * 128 / 255 = 100.
    if (alpha) // colour table entries are premultiplied: colour <= alpha
        for (size_t i = 0; i < im.palette.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                im.palette[i + c] = uint8_t(im.palette[i + c] * im.palette[i + 3] / 255);
    // Rows start as zeros and noise is copied over the pixels alone, which leaves the padding at
    // zero.
    im.rows.assign(rowBytes * height, 0);
    const Bytes noise = Noise(rowBytes * height, seed + 1);
    const int bpp = format == 3 ? 1 : format == 4 ? 2 : 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &im.rows[y * rowBytes + x * bpp];
            std::memcpy(p, &noise[y * rowBytes + x * bpp], bpp);
            // Keeps each index below the table size, so it names an existing entry.
            if (format == 3)
                p[0] %= uint8_t(im.tableSize);
            // The first byte is the high one, so this clears bit 15 of the pixel.
            if (format == 4)
                p[0] &= 0x7F;
            if (format == 5 && !alpha)
                p[0] = 0; // PIX24: reserved byte
            // Here alpha comes first, unlike in the palette. The loop starts at 1 so that p[0]
            // stays intact as the multiplier.
            if (format == 5 && alpha)
                for (int c = 1; c < 4; ++c)
                    p[c] = uint8_t(p[c] * p[0] / 255);
        }
    return im;
}

// The alpha flag also decides the tag code: 20 without alpha, 36 with it.
std::unique_ptr<FDTDefineBitsLosslessBase> MakeTag(const TestImage& im)
{
    return std::make_unique<FDTDefineBitsLosslessBase>(
        im.format, im.width, im.height, im.tableSize, im.palette, im.rows, im.alpha);
}

} // namespace

TEST(BitmapRows, RowsArePaddedToFourBytes)
{
    struct Case {
        int format, width;
        uint64_t bytes;
    };
    // Width 5 in format 3 is 5 bytes, padded to 8; width 3 in format 4 is 6 bytes, padded to 8.
    // Format 5 uses 4 bytes a pixel and needs no padding: 65535 * 4 = 262140.
    const Case cases[] = { { 3, 1, 4 }, { 3, 4, 4 }, { 3, 5, 8 }, { 4, 3, 8 }, { 4, 2, 4 }, { 5, 3, 12 },
        { 5, 65535, 262140 } };
    for (const Case& c : cases)
        EXPECT_EQ(LosslessRowBytes(c.format, c.width), c.bytes)
            << "format " << c.format << " width " << c.width;
}

TEST_F(BitmapTags, LosslessReadsBackAsBuilt)
{
    struct Case {
        int format, width, height;
        bool alpha;
        uint16_t code;
    };
    // Widths 1 and 6 in format 3 and width 3 in format 4 leave padding at the row ends, so the
    // padding is compared too.
    const Case cases[] = {
        { 3, 1, 3, false, 20 },
        { 3, 6, 2, true, 36 },
        { 4, 3, 2, false, 20 },
        { 5, 3, 2, false, 20 },
        { 5, 2, 5, true, 36 },
    };
    for (const Case& c : cases) {
        const TestImage im = MakeImage(c.format, c.width, c.height, c.alpha, c.width * 7 + c.height);
        auto tag = MakeTag(im);
        auto read = kvtest::ReadBack({ tag.get() });
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].code, c.code);
        const auto* b = read[0].as<kvtest::SwfBitmap>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->id, tag->CharacterId());
        EXPECT_EQ(b->format, c.format);
        EXPECT_EQ(b->width, c.width);
        EXPECT_EQ(b->height, c.height);
        // The inflated data is the colour table followed directly by the rows.
        Bytes expected = im.palette;
        expected.insert(expected.end(), im.rows.begin(), im.rows.end());
        EXPECT_EQ(b->pixels, expected) << "format " << c.format << (c.alpha ? " with alpha" : "");
        if (c.format == 3) {
            EXPECT_EQ(b->colorTableSize, im.tableSize);
        }
    }
}

TEST_F(BitmapTags, LosslessHeaderFields)
{
    // A 256-colour table is written as 255; formats 4 and 5 have no such byte.
    const Bytes palette(256 * 3, 9), rows8(4, 1), rows32(4, 2);
    // The table size is stored in one byte as size minus one, since 256 would not fit.
    FDTDefineBitsLossless full(3, 1, 1, 256, palette, rows8);
    const Bytes body = kvtest::ReadBack({ &full })[0].body;
    // Little-endian id 1, format 3, width 1, height 1, then the table byte.
    EXPECT_EQ(Hex(Bytes(body.begin(), body.begin() + 8)), "01 00 03 01 00 01 00 FF");
    FDTDefineBitsLossless2 argb(5, 1, 1, 0, {}, rows32);
    const auto read = kvtest::ReadBack({ &argb })[0];
    EXPECT_EQ(read.code, 36);
    // Id 2 shows that the second tag took the next character id. The eighth byte, 78, already
    // belongs to the zlib stream.
    EXPECT_EQ(Hex(Bytes(read.body.begin(), read.body.begin() + 8)), "02 00 05 01 00 01 00 78")
        << "the zlib stream follows the height";
}

TEST_F(BitmapTags, PrecompressedDataIsCopied)
{
    const TestImage im = MakeImage(5, 4, 4, false, 3);
    // compressBound gives an upper limit for the buffer; compress2 then replaces size with the
    // length used, and the resize drops the unused tail.
    uLongf size = compressBound(uLong(im.rows.size()));
    Bytes packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, im.rows.data(), uLong(im.rows.size()), 9), Z_OK);
    packed.resize(size);
    auto tag = std::make_unique<FDTDefineBitsLosslessBase>(5, 4, 4, 0, false, packed);
    std::fill(packed.begin(), packed.end(), 0); // the caller frees its buffer
    // Inflating the tag's data must give the original rows even though the source buffer is now
    // zeros.
    EXPECT_TRUE(kvtest::SameBytes(kvtest::ReadBackAs<kvtest::SwfBitmap>(*tag).pixels, im.rows));
}

TEST_F(BitmapTags, BadLosslessInputIsRefused)
{
    // Both buffers are larger than any case asks for, so taking a prefix with first() stays within
    // them.
    const Bytes pal(256 * 4), rows(1 << 16);
    struct Case {
        const char* name;
        int format, width, height, table;
        size_t paletteBytes, rowBytes;
    };
    // The last two cases are one byte short: two colours need 6 palette bytes and get 5, and two
    // rows of 3 pixels need 2 * 8 = 16 bytes and get 15. The 257-entry case supplies its full 771
    // bytes, so the palette length is not at fault there.
    const Case cases[] = {
        { "format 2", 2, 1, 1, 1, 3, 4 },
        { "format 6", 6, 1, 1, 1, 3, 4 },
        { "width 0", 5, 0, 1, 0, 0, 4 },
        { "height 65536", 5, 1, 65536, 0, 0, 4 },
        { "table size 0", 3, 1, 1, 0, 0, 4 },
        { "table size 257", 3, 1, 1, 257, 257 * 3, 4 },
        { "palette short", 3, 1, 1, 2, 5, 4 },
        { "rows short", 4, 3, 2, 0, 0, 15 },
    };
    for (const Case& c : cases)
        EXPECT_THROW(FDTDefineBitsLosslessBase(c.format, c.width, c.height, c.table,
                         std::span(pal).first(c.paletteBytes), std::span(rows).first(c.rowBytes), false),
            SWFError)
            << c.name;
    EXPECT_THROW(FDTDefineBitsLosslessBase(5, 0, 1, 0, false, rows), SWFError) << "precompressed, width 0";
}

TEST_F(BitmapTags, JpegBodiesReferenceTheCallersBytes)
{
    const Bytes jpeg = { 0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9 };
    const Bytes alpha = { 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 }; // zlib of nothing
    // Construction order fixes the ids in the expected bytes: 1, 2 and 3, with the tables taking
    // none in between.
    FDTDefineBitsJPEG2 two(jpeg.data(), uint32_t(jpeg.size()));
    FDTDefineBits one(jpeg.data() + 2, 2);
    FDTJPEGTables tables(jpeg.data(), 2);
    FDTDefineBitsJPEG3 three(jpeg.data(), uint32_t(jpeg.size()), alpha.data(), uint32_t(alpha.size()));
    struct Case {
        const FObj* tag;
        const char* bytes;
    };
    // Each starts with a 16-bit little-endian word, code * 64 + length. For the first, 21 * 64 +
    // 14 = 1358 = 0x054E, written 4E 05.
    const Case cases[] = {
        // 2 + 4 + n + 2 bytes
        { &two, "4E 05 01 00 FF D9 FF D8 FF D8 01 02 FF D9 FF D9" },
        { &one, "84 01 02 00 01 02" },
        { &tables, "02 02 FF D8" },
        // id, offset n + 6, markers, data, FF D9, the alpha stream
        { &three, "DA 08 03 00 0C 00 00 00 FF D9 FF D8 FF D8 01 02 FF D9 FF D9 78 9C 03 00 00 00 00 01" },
    };
    for (const Case& c : cases) {
        SWFStream out;
        c.tag->Write(out);
        EXPECT_EQ(Hex(out), c.bytes) << "code " << c.tag->TagCode();
        // The stream refers to the caller's memory, so the JPEG and alpha buffers must outlive the
        // write.
        EXPECT_GE(out.ExternalCount(), 1u) << "code " << c.tag->TagCode() << ": referenced, not copied";
    }
    EXPECT_EQ(tables.CharacterId(), 0) << "JPEGTables defines no character";
    EXPECT_EQ(kvtest::ReadBackAs<kvtest::SwfBitmap>(three).alpha, Bytes {});
    EXPECT_THROW(FDTDefineBitsJPEG2(nullptr, 3), SWFError);
}

// ffmpeg's SWF demuxer turns each lossless bitmap into a picture. Rows are
// multiples of 4 bytes wide, as it reads them without padding. It takes
// 16-bit pixels as little-endian words (the player takes them big-endian, as
// the format has it: hf_shape_player_test), so they are compared as the
// bytes the tag was given. ffmpeg 5.1 gives every colour-table entry the first
// entry's alpha: with alpha, colour-mapped pixels are compared on their
// colour here (the tests' reader checks the whole table above).
TEST_F(BitmapTags, FfmpegDecodesLosslessBitmapsPixelExact)
{
    if (!kvtest::onPath("ffmpeg"))
        GTEST_SKIP() << "ffmpeg not installed";
    kvtest::TempDir dir;
    struct Case {
        int format, width, height;
        bool alpha;
        const char* pixFmt;
    };
    const Case cases[] = {
        { 3, 8, 6, false, "argb" },
        { 3, 12, 5, true, "argb" },
        { 4, 6, 4, false, "rgb555le" },
        { 5, 7, 3, false, "argb" },
        { 5, 5, 4, true, "argb" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.alpha ? " with alpha" : ""));
        const TestImage im = MakeImage(c.format, c.width, c.height, c.alpha, c.format * 31 + c.width);
        HFStage stage;
        // Stage sizes are in twips, 20 to a pixel, so the stage is as large as the bitmap.
        stage.width = c.width * 20;
        stage.height = c.height * 20;
        stage.GetFrame(0).AddTag(MakeTag(im));
        const auto path = dir / ("f" + std::to_string(c.format) + (c.alpha ? "a" : "") + ".swf");
        ASSERT_TRUE(stage.WriteMovie(path));
        // One frame goes to standard output as raw pixels, with logging limited to errors.
        const auto run = kvtest::runProcess({ "ffmpeg", "-v", "error", "-i", path.string(), "-frames:v", "1",
            "-f", "rawvideo", "-pix_fmt", c.pixFmt, "-" });
        ASSERT_TRUE(run.ok()) << run.err;
        // Builds the picture in the byte layout of pixFmt: four bytes with alpha first, or two for
        // format 4.
        Bytes expected;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* row = &im.rows[y * LosslessRowBytes(c.format, c.width)];
                if (c.format == 3) {
                    const uint8_t* e = &im.palette[row[x] * (c.alpha ? 4 : 3)];
                    // The palette keeps alpha last, so it moves to the front; without alpha the
                    // pixel is opaque, 255.
                    expected.insert(expected.end(), { uint8_t(c.alpha ? e[3] : 255), e[0], e[1], e[2] });
                } else if (c.format == 4) {
                    expected.insert(expected.end(), row + x * 2, row + x * 2 + 2);
                } else {
                    // The reserved byte is zero in the rows, yet the decoded pixel is expected to
                    // be opaque.
                    expected.insert(expected.end(),
                        { uint8_t(c.alpha ? row[x * 4] : 255), row[x * 4 + 1], row[x * 4 + 2],
                            row[x * 4 + 3] });
                }
            }
        Bytes decoded(run.out.begin(), run.out.end());
        // Every fourth byte is alpha and is overwritten with the expected one. The loop stops at
        // the shorter buffer, so a difference in length still reaches the comparison.
        if (c.format == 3 && c.alpha)
            for (size_t i = 0; i < decoded.size() && i < expected.size(); i += 4)
                decoded[i] = expected[i];
        EXPECT_TRUE(kvtest::SameBytes(decoded, expected));
    }
}

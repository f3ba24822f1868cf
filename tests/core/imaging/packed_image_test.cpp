#include "core/imaging/packed_image.h"

#include "core/util/msglog.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace kv {
namespace {

// A picture with flat areas, gradients and noise, as screens have.
SurfacePtr screenLike(int width, int height, int depth, uint32_t seed)
{
    const uint32_t r = depth == 16 ? 0xF800 : 0xFF0000, g = depth == 16 ? 0x7E0 : 0xFF00,
                   b = depth == 16 ? 0x1F : 0xFF;
    SurfacePtr s = depth == 8 ? surface_alloc(width, height, 8, 0, 0, 0)
                              : surface_alloc(width, height, depth, r, g, b);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < s->paletteBytes(); ++i)
        s->palette()[i] = uint8_t(rng());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < s->stride(); ++x)
            s->row(y)[x] = x < width * s->bytesPerPixel() ? uint8_t((x / 7 < 3) ? 0x80
                                   : (x + y) % 5                                ? x * y
                                                                                : rng())
                                                          : 0;
    return s;
}

std::string newestLog()
{
    return msglog_entry(0);
}

TEST(PackedImage, RoundTripsByteExactAndPayloadsAreThePlainStreams)
{
    ASSERT_EQ(lzo_init(), LZO_E_OK);
    for (int depth : { 8, 16, 24, 32 })
        for (int width : { 1, 3, 37, 4072 })
            for (uint8_t method : { PACK_ZLIB, PACK_LZO, PACK_ZLIB_SHORT, PACK_DEFLATE }) {
                SCOPED_TRACE(testing::Message()
                    << "depth " << depth << " width " << width << " method " << int(method));
                SurfacePtr s = screenLike(width, 5, depth, uint32_t(depth * width));
                PackedImage record = lossless_encode(*s, method);
                ASSERT_GE(record.size(), 32u);
                // The reserved bytes after the stream are written as zeros
                // whatever the packer's work memory held before.
                EXPECT_EQ(record[record.size() - 4] | record[record.size() - 3] | record[record.size() - 2]
                        | record[record.size() - 1],
                    0);
                SurfacePtr back = lossless_decode(record);
                ASSERT_TRUE(back);
                EXPECT_TRUE(*back == *s);

                // The payload is exactly palette plus rows to the plain
                // libraries: PACK_DEFLATE's and PACK_ZLIB_SHORT's too are
                // plain zlib streams.
                std::span<const uint8_t> payload(record.data() + 28, record.size() - 32);
                std::vector<uint8_t> plain(s->unpacked_size() + 16);
                if (method != PACK_LZO) {
                    uLongf n = plain.size();
                    ASSERT_EQ(uncompress(plain.data(), &n, payload.data(), payload.size()), Z_OK);
                    plain.resize(n);
                } else {
                    lzo_uint n = plain.size();
                    ASSERT_EQ(
                        lzo1x_decompress_safe(payload.data(), payload.size(), plain.data(), &n, nullptr),
                        LZO_E_OK);
                    plain.resize(n);
                }
                EXPECT_TRUE(std::equal(plain.begin(), plain.end(), s->data().begin(), s->data().end()));
            }
}

// The per-thread stream PACK_ZLIB_SHORT keeps gives every picture the bytes
// a fresh level-9 stream with the short chain gives it, whatever it packed
// before: the export's blocks must not depend on the order a thread met them.
TEST(PackedImage, TheShortChainGivesAFreshStreamsBytesWhateverCameBefore)
{
    const auto fresh = [](std::span<const uint8_t> in) {
        z_stream z {};
        EXPECT_EQ(deflateInit(&z, 9), Z_OK);
        EXPECT_EQ(deflateTune(&z, 32, 258, 258, kShortChain), Z_OK);
        std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())));
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = uInt(in.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    };
    // Long enough that a chain of 4096 links finds more than one of 1024.
    SurfacePtr big = screenLike(1500, 200, 32, 7);
    SurfacePtr small = screenLike(37, 5, 24, 8);
    const PackedImage first = lossless_encode(*big, PACK_ZLIB_SHORT);
    lossless_encode(*small, PACK_ZLIB_SHORT);
    const PackedImage again = lossless_encode(*big, PACK_ZLIB_SHORT);
    EXPECT_EQ(first, again);
    const std::vector<uint8_t> want = fresh(big->data());
    ASSERT_EQ(first.size(), want.size() + 32);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), first.begin() + 28));
    EXPECT_EQ(first[0], PACK_ZLIB_SHORT);
    const PackedImage longChain = lossless_encode(*big, PACK_ZLIB);
    EXPECT_FALSE(std::equal(longChain.begin() + 28, longChain.end(), first.begin() + 28, first.end()))
        << "the chain was not cut";
}

TEST(PackedImage, HeaderLayout)
{
    SurfacePtr s = surface_alloc(3, 2, 24, 0xFF0000, 0xFF00, 0xFF);
    PackedImage r = lossless_encode(*s, PACK_ZLIB);
    const std::vector<uint8_t> head
        = { 9, 24, 0, 0, 24, 0, 0, 0, 0, 0, 3, 0, 2, 0, 12, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0 };
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 28), head);
    EXPECT_EQ(std::vector<uint8_t>(r.end() - 4, r.end()), std::vector<uint8_t>(4, 0));
}

TEST(PackedImage, EmptyPicturesAndTheFourBytePaletteForm)
{
    SurfacePtr empty = surface_alloc(0, 0, 8, 0, 0, 0);
    PackedImage r = lossless_encode(*empty, PACK_LZO);
    EXPECT_EQ(PackedImageHeader::read(r)->unpacked_size, 768u);
    SurfacePtr back = lossless_decode(r);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->height(), 0);

    SurfacePtr rgba = surface_alloc(5, 2, 8, 1, 2, 3);
    EXPECT_EQ(PackedImageHeader::read(lossless_encode(*rgba, PACK_ZLIB))->unpacked_size, 8u * 2 + 1024);
    SurfacePtr plain = surface_alloc(5, 2, 8, 0, 0, 0);
    EXPECT_EQ(PackedImageHeader::read(lossless_encode(*plain, PACK_ZLIB))->unpacked_size, 8u * 2 + 768);
}

TEST(PackedImage, IncompressibleInputAtTheLzoWorstCase)
{
    // 4 MB of noise: LZO output grows beyond the input.
    SurfacePtr s = surface_alloc(1024, 1024, 32, 0xFF0000, 0xFF00, 0xFF);
    std::mt19937 rng(7);
    for (auto& byte : s->data())
        byte = uint8_t(rng());
    PackedImage r = lossless_encode(*s, PACK_LZO);
    ASSERT_FALSE(r.empty());
    EXPECT_GT(r.size() - 32, s->unpacked_size());
    EXPECT_EQ(r[r.size() - 4] | r[r.size() - 3] | r[r.size() - 2] | r[r.size() - 1], 0);
    SurfacePtr back = lossless_decode(r);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *s);
}

TEST(PackedImage, UniformPicturesPassTheExpansionCheck)
{
    // The most compressible input still unpacks: the check on the announced
    // size against the stream length must not refuse it.
    SurfacePtr s = surface_alloc(2048, 2048, 32, 0xFF0000, 0xFF00, 0xFF);
    for (uint8_t method : { PACK_ZLIB, PACK_LZO, PACK_ZLIB_SHORT, PACK_DEFLATE })
        EXPECT_TRUE(lossless_decode(lossless_encode(*s, method))) << int(method);
}

TEST(PackedImage, DamagedRecordsFailCleanly)
{
    SurfacePtr s = screenLike(40, 6, 24, 3);
    for (uint8_t method : { PACK_ZLIB, PACK_LZO, PACK_ZLIB_SHORT, PACK_DEFLATE }) {
        PackedImage good = lossless_encode(*s, method);

        PackedImage cut(good.begin(), good.end() - 10);
        EXPECT_FALSE(lossless_decode(cut));
        EXPECT_EQ(newestLog(), "lossless_decode uncompress[0] ERROR!");

        // A complete stream that gives fewer bytes than announced.
        PackedImage taller = good;
        taller[12] = 7; // height 7, unpacked size to match
        uint32_t unpacked = uint32_t(s->stride()) * 7;
        std::memcpy(&taller[4], &unpacked, 4);
        EXPECT_FALSE(lossless_decode(taller));
        EXPECT_EQ(newestLog(), "lossless_decode uncompress[1] ERROR!");

        // Header fields that disagree with each other are refused before use.
        PackedImage wide = good;
        wide[10] = 200; // width beyond the stride
        EXPECT_FALSE(lossless_decode(wide));
        EXPECT_EQ(newestLog(), "lossless_decode header ERROR!");
        PackedImage huge = good;
        const uint8_t big[] = { 0xFF, 0xFF, 0xFF, 0x0F };
        std::memcpy(&huge[4], big, 4); // more than the stream could hold
        EXPECT_FALSE(lossless_decode(huge));

        // Reserved bytes are ignored.
        PackedImage reserved = good;
        reserved[2] = reserved[3] = 0xAA;
        reserved.back() = 0x55;
        ASSERT_TRUE(lossless_decode(reserved));
    }
    EXPECT_FALSE(lossless_decode(std::vector<uint8_t>(31, 0)));
}

// The check that keeps no pixels says what unpacking them says, also over
// pictures larger than its inflate window; a zlib stream with any bit flipped
// fails it (its checksum finds what inflating alone lets through).
TEST(PackedImage, UnpacksCheckAgreesWithDecoding)
{
    SurfacePtr s = screenLike(300, 200, 32, 5); // 240,000 bytes: several windows
    for (uint8_t method : { PACK_ZLIB, PACK_LZO }) {
        SCOPED_TRACE(int(method));
        const PackedImage good = lossless_encode(*s, method);
        EXPECT_TRUE(lossless_unpacks(good));
        std::vector<PackedImage> bad { PackedImage(good.begin(), good.end() - 10), PackedImage(31, 0) };
        PackedImage shorter = good; // the stream gives a row more than announced
        shorter[12] = 199;
        const uint32_t unpacked = uint32_t(s->stride()) * 199;
        std::memcpy(&shorter[4], &unpacked, 4);
        bad.push_back(std::move(shorter));
        for (size_t at = PackedImageHeader::kSize; at + 4 < good.size(); at += good.size() / 40) {
            PackedImage flipped = good;
            flipped[at] ^= 0x10;
            if (method == PACK_ZLIB)
                bad.push_back(std::move(flipped));
            else
                EXPECT_EQ(lossless_unpacks(flipped), lossless_decode(flipped) != nullptr) << at;
        }
        for (const PackedImage& record : bad)
            EXPECT_FALSE(lossless_unpacks(record)) << record.size();
    }
}

TEST(PackedImage, EncodeRefusesInvalidLevels)
{
    SurfacePtr s = screenLike(4, 4, 32, 1);
    EXPECT_TRUE(lossless_encode(*s, 13).empty());
    EXPECT_EQ(newestLog(), "lossless_encode compress2 ERROR!");
    EXPECT_FALSE(lossless_encode(*s, 1).empty());
}

TEST(PackedImage, DecodeRectCopiesInsideAndRefusesOutside)
{
    SurfacePtr s = screenLike(64, 24, 8, 9);
    PackedImage r = lossless_encode(*s, PACK_ZLIB);
    SurfacePtr slice = lossless_decode_rect(r, Rect { 16, 0, 48, 24 });
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->width(), 32);
    EXPECT_EQ(slice->stride(), 32);
    EXPECT_EQ(0, std::memcmp(slice->palette(), s->palette(), 768));
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(0, std::memcmp(slice->row(y), s->row(y) + 16, 32));
    EXPECT_FALSE(lossless_decode_rect(r, Rect { 48, 0, 80, 24 }));
    EXPECT_EQ(newestLog(), "lossless_decode_rect ERROR!");
    EXPECT_FALSE(lossless_decode_rect(r, Rect { 5, 5, 5, 9 }));
}

TEST(PackedImage, DecodeTopGivesTheRowsAskedForAndLooksNoFurther)
{
    // Screen-like rows, and one colour throughout: the longest copies the
    // packer makes.
    SurfacePtr flat = surface_alloc(2048, 300, 32, 0xFF0000, 0xFF00, 0xFF);
    std::memset(flat->data().data(), 0xEE, flat->data().size());
    std::vector<SurfacePtr> pictures;
    pictures.push_back(screenLike(300, 400, 24, 5));
    pictures.push_back(screenLike(64, 90, 8, 6));
    pictures.push_back(std::move(flat));
    for (const SurfacePtr& s : pictures)
        for (uint8_t method : { PACK_ZLIB, PACK_LZO, PACK_ZLIB_SHORT, PACK_DEFLATE }) {
            const PackedImage record = lossless_encode(*s, method);
            const int h = s->height();
            for (int rows : { 1, 7, h / 2, h - 1, h, h + 5 }) {
                SCOPED_TRACE(testing::Message()
                    << s->width() << "x" << h << " method " << int(method) << " rows " << rows);
                SurfacePtr top = lossless_decode_top(record, rows);
                ASSERT_TRUE(top);
                ASSERT_GE(top->height(), std::min(rows, h));
                EXPECT_EQ(top->width(), s->width());
                EXPECT_EQ(top->stride(), s->stride());
                EXPECT_EQ(0, std::memcmp(top->palette(), s->palette(), s->paletteBytes()));
                for (int y = 0; y < std::min(rows, h); ++y)
                    ASSERT_EQ(0, std::memcmp(top->row(y), s->row(y), s->stride())) << "row " << y;
            }
            EXPECT_FALSE(lossless_decode_top(record, 0));
        }

    // A record cut short still shows the rows before the cut; the rows past
    // it fail as a whole decode does.
    SurfacePtr s = screenLike(300, 400, 24, 7);
    const PackedImage good = lossless_encode(*s, PACK_LZO);
    const PackedImage cut(good.begin(), good.end() - 1000);
    SurfacePtr first = lossless_decode_top(cut, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(0, std::memcmp(first->row(0), s->row(0), s->stride()));
    EXPECT_FALSE(lossless_decode_top(cut, 399));
    EXPECT_EQ(newestLog(), "lossless_decode uncompress[0] ERROR!");
    EXPECT_FALSE(lossless_decode_top(std::vector<uint8_t>(31, 0), 1));
}

TEST(PackedImage, SurfaceCopyIsIdentical)
{
    SurfacePtr s = screenLike(7, 3, 24, 2);
    SurfacePtr c = surface_copy(*s);
    ASSERT_TRUE(c);
    EXPECT_TRUE(*c == *s);
    EXPECT_NE(c->pixels(), s->pixels());
}

} // namespace
} // namespace kv

#include "core/util/zlib_deflater.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

std::vector<uint8_t> pattern(size_t size, unsigned seed)
{
    std::vector<uint8_t> bytes(size);
    unsigned x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Runs and repeats with some noise, so that the chain matters.
        bytes[i] = uint8_t((i / 7) % 61 + ((x >> 28) & 3));
    }
    return bytes;
}

// What a stream set up for this one buffer gives.
std::vector<uint8_t> freshStream(const std::vector<uint8_t>& plain, int level, int chain)
{
    ZlibStream z(ZlibStream::Mode::Deflate, level);
    EXPECT_TRUE(z.ok());
    if (chain != 0) {
        EXPECT_EQ(deflateTune(&z.get(), 32, 258, 258, chain), Z_OK);
    }
    std::vector<uint8_t> out(deflateBound(&z.get(), uLong(plain.size())));
    z->next_in = const_cast<Bytef*>(plain.data());
    z->avail_in = uInt(plain.size());
    z->next_out = out.data();
    z->avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z.get(), Z_FINISH), Z_STREAM_END);
    out.resize(z->total_out);
    return out;
}

// A kept compressor gives each buffer a fresh stream's bytes, whatever it
// packed before, with its level's own chain or a shorter one.
TEST(ZlibDeflater, EachBufferGetsAFreshStreamsBytes)
{
    const std::vector<uint8_t> first = pattern(300000, 1);
    const std::vector<uint8_t> second = pattern(200000, 2);
    for (const auto& [level, chain] : { std::pair { 9, 0 }, std::pair { 9, 64 }, std::pair { 6, 0 } }) {
        SCOPED_TRACE(testing::Message() << "level " << level << " chain " << chain);
        ZlibDeflater deflater(level, chain);
        ASSERT_TRUE(deflater.ok());
        for (const auto* plain : { &first, &second, &first }) {
            std::vector<uint8_t> out(deflater.Bound(plain->size()));
            out.resize(deflater.Compress(*plain, out));
            EXPECT_EQ(out, freshStream(*plain, level, chain));
        }
    }
    // The short chain really is used: it gives other bytes than level 9's.
    EXPECT_NE(freshStream(first, 9, 64), freshStream(first, 9, 0));
}

TEST(ZlibDeflater, RefusesWhatOneCallCannotPack)
{
    ZlibDeflater deflater(9);
    const std::vector<uint8_t> plain = pattern(1000, 3);
    std::vector<uint8_t> shortOutput(deflater.Bound(plain.size()) - 1);
    EXPECT_EQ(deflater.Compress(plain, shortOutput), 0u);
    EXPECT_EQ(deflater.Bound(size_t(1) << 33), 0u);
    EXPECT_FALSE(ZlibDeflater(42).ok());
    EXPECT_EQ(ZlibDeflater(42).Bound(10), 0u);
}

} // namespace
} // namespace kv

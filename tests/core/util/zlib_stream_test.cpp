#include "core/util/zlib_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

// A stream made by one owner is read by another; an owner that could not set
// its stream up says so and ends nothing when it goes.
TEST(ZlibStream, RoundTripAndFailedSetUp)
{
    std::vector<uint8_t> plain(100000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i % 251);

    std::vector<uint8_t> packed;
    {
        ZlibStream deflater(ZlibStream::Mode::Deflate, 9);
        ASSERT_TRUE(deflater.ok());
        packed.resize(deflateBound(&deflater.get(), uLong(plain.size())));
        deflater->next_in = plain.data();
        deflater->avail_in = uInt(plain.size());
        deflater->next_out = packed.data();
        deflater->avail_out = uInt(packed.size());
        ASSERT_EQ(deflate(&deflater.get(), Z_FINISH), Z_STREAM_END);
        packed.resize(deflater->total_out);
    }
    std::vector<uint8_t> back(plain.size());
    ZlibStream inflater(ZlibStream::Mode::Inflate);
    ASSERT_TRUE(inflater.ok());
    inflater->next_in = packed.data();
    inflater->avail_in = uInt(packed.size());
    inflater->next_out = back.data();
    inflater->avail_out = uInt(back.size());
    EXPECT_EQ(inflate(&inflater.get(), Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(back, plain);

    ZlibStream bad(ZlibStream::Mode::Deflate, 42); // not a level
    EXPECT_FALSE(bad.ok());
}

} // namespace
} // namespace kv

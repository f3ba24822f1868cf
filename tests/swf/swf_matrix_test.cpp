/*
 * Checks the bit-packed bytes of matrices and the field widths computed for each pair of values.
 * Unflagged pairs are not written, as with the 5, 5 scale.
 */
#include "swf/swf_matrix.h"

#include "swf/swf_error.h"
#include "swf_bytes.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(SWFMatrix, Bytes)
{
    struct Case {
        const char* name;
        SWFMatrix matrix;
        const char* bytes;
    };
    // 65536 is 1.0 in 16.16 fixed point and takes 18 bits with its sign.
    const Case cases[] = {
        { "identity", SWFMatrix(), "00" },
        { "translate only", SWFMatrix(false, 0, 0, false, 0, 0, 20, 40), "0E 51 40" },
        { "zero translation still written", SWFMatrix(false, 5, 5, false, 0, 0, 0, 0), "02 00" },
        { "scale 1.0", SWFMatrix(true, 65536, 65536, false, 0, 0, 0, 0), "C9 00 00 40 00 01 00" },
        { "rotate with negative skew", SWFMatrix(false, 0, 0, true, -65536, 65536, -20, 0),
            "65 80 00 20 00 06 B0 00" },
    };
    for (const Case& c : cases) {
        SWFStream s;
        c.matrix.Write(s);
        EXPECT_TRUE(s.IsAligned()) << c.name;
        EXPECT_EQ(kvtest::Hex(s), c.bytes) << c.name;
    }
}

TEST(SWFMatrix, WidthsAreComputedForEveryPair)
{
    // Widths are computed even with both flags false, and a zero pair still gets one bit.
    SWFMatrix m(false, 3, -4, false, 1, 0, 0, 0);
    EXPECT_EQ(m.scaleBits, 4); // -4 takes four bits: the wider field is kept
    EXPECT_EQ(m.rotateBits, 2);
    EXPECT_EQ(m.translateBits, 1);
    // The width is a five-bit field holding at most 31, so Write must refuse 33.
    EXPECT_EQ(SWFMatrix::PairBits(INT32_MIN, 0), 33);
    SWFStream s;
    EXPECT_THROW(SWFMatrix(false, 0, 0, false, 0, 0, INT32_MIN, 0).Write(s), SWFError);
}

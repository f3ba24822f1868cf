/*
 * Checks the bytes of the packed rectangle record and the width its four signed fields share, up
 * to the widest the record can state.
 */
#include "swf/swf_rect.h"

#include "swf/swf_error.h"
#include "swf_bytes.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(SWFRect, WidthsAndBytes)
{
    struct Case {
        SWFRect rect;
        int bits;
        const char* bytes;
    };
    // 11000 takes 14 bits and a sign bit, hence 15. Fields go out as x min, x max, y min, y max.
    const Case cases[] = {
        { SWFRect(0, 0, 0, 0), 1, "08 00" },
        { SWFRect(0, 0, 11000, 8000), 15, "78 00 05 5F 00 00 0F A0 00" },
        { SWFRect(0, 0, 6400, 4800), 14, "70 00 0C 80 00 00 96 00" },
        { SWFRect(0, 0, 40000, 30000), 17, "88 00 01 38 80 00 00 3A 98 00" },
        // Negative fields are two's complement; fields are not sorted.
        { SWFRect(-2, -1, 3, 0), 3, "1E 7C 00" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.FieldBits(), c.bits) << c.bytes;
        SWFStream s;
        s.WriteBits(0, 0);
        c.rect.Write(s);
        EXPECT_TRUE(s.IsAligned());
        EXPECT_EQ(kvtest::Hex(s), c.bytes);
    }
}

TEST(SWFRect, CoordinateBeyondFieldWidthThrows)
{
    // The width is stated in 5 bits, so at most 31: 0x3FFFFFFF takes 30 and a sign, 0x40000000 one
    // more.
    SWFStream s;
    EXPECT_THROW(SWFRect(0, 0, 0x40000000, 0).Write(s), SWFError);
    EXPECT_NO_THROW(SWFRect(0, 0, 0x3FFFFFFF, 0).Write(s));
}

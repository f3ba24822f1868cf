/*
 * Checks that a colour writes three bytes, or four when it carries alpha.
 */
#include "swf/swf_color.h"

#include "swf_bytes.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(SWFColor, RgbAndRgbaForms)
{
    struct Case {
        SWFColor colour;
        const char* bytes;
    };
    // Packed values hold red in the lowest byte and alpha in the highest, which is dropped when
    // the flag is false.
    const Case cases[] = {
        { SWFColor(0x11, 0x22, 0x33), "11 22 33" },
        { SWFColor(0x11, 0x22, 0x33, 0x44), "11 22 33 44" },
        { SWFColor(0xFF332211u, false), "11 22 33" },
        { SWFColor(0x80332211u, true), "11 22 33 80" },
    };
    for (const Case& c : cases) {
        SWFStream s;
        c.colour.Write(s);
        EXPECT_EQ(kvtest::Hex(s), c.bytes);
    }
}

/*
 * Compares placement and removal tags with their exact records: a 16-bit head holding tag code and
 * length, then the fields, low byte first. In the second form of placement a flag byte says which
 * optional fields follow; the older forms have fixed fields. Numbers that do not fit 16 bits are
 * refused when the tag is constructed, before anything is written.
 */
#include "swf/swf_place_tags.h"

#include "swf/swf_error.h"
#include "swf_bytes.h"
#include "swf_test_records.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kvtest::TagHex;

TEST(PlaceTags, PlaceObject2FlagCombinations)
{
    auto cxform = std::make_shared<kvtest::FakeColourTransform>();
    struct Case {
        const char* name;
        FCTPlaceObject2 tag;
        const char* bytes;
    };
    // 85 06 is 0x0685: tag code 26 and length 5. The flag byte adds up 01 move, 02 character, 04
    // matrix, 08 colour transform, 10 ratio, 20 name and 40 clip depth, so 46 means character,
    // matrix and clip depth. The move case passes id 99, which stays out of the record because its
    // character flag is off. In the last case 0E 51 40 is the matrix: no scale, no rotation, 7
    // bits per value, then 20 and 40.
    const Case cases[] = {
        { "new character",
            FCTPlaceObject2(false, false, true, false, 1, 3, std::nullopt, nullptr, 0, std::nullopt, 0),
            "85 06 02 01 00 03 00" },
        { "video move with ratio",
            FCTPlaceObject2(false, true, false, true, 1, 99, std::nullopt, nullptr, 7, std::nullopt, 0),
            "85 06 11 01 00 07 00" },
        { "named clip",
            FCTPlaceObject2(false, false, true, false, 65500, 3, std::nullopt, nullptr, 0, "c12", 0),
            "89 06 22 DC FF 03 00 63 31 32 00" },
        { "matrix and clip depth",
            FCTPlaceObject2(true, false, true, false, 2, 5, SWFMatrix(), nullptr, 0, std::nullopt, 9),
            "88 06 46 02 00 05 00 00 09 00" },
        { "colour transform",
            FCTPlaceObject2(false, false, true, false, 1, 3, SWFMatrix(false, 0, 0, false, 0, 0, 20, 40),
                cxform, 0, std::nullopt, 0),
            "89 06 0E 01 00 03 00 0E 51 40 55" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TagHex(c.tag), c.bytes) << c.name;
}

TEST(PlaceTags, OtherPlacementsAndRemovals)
{
    EXPECT_EQ(TagHex(FCTRemoveObject2(65500)), "02 07 DC FF");
    EXPECT_EQ(TagHex(FCTRemoveObject(3, 1)), "44 01 03 00 01 00");
    EXPECT_EQ(TagHex(FCTPlaceObject(3, 1, SWFMatrix())), "05 01 03 00 01 00 00");
    // This form has no flag byte, so a reader learns of the transform from the length, 6 instead
    // of 5.
    EXPECT_EQ(TagHex(FCTPlaceObject(3, 1, SWFMatrix(), std::make_unique<kvtest::FakeColourTransform>())),
        "06 01 03 00 01 00 00 55");
}

TEST(PlaceTags, SharedColourTransformOutlivesItsObject)
{
    auto cxform = std::make_shared<kvtest::FakeColourTransform>();
    FCTPlaceObject2 tag(false, false, true, false, 1, 3, std::nullopt, cxform, 0, std::nullopt, 0);
    // The tag holds its own share of the transform, so the 55 is still written after this reset.
    cxform.reset(); // the object that placed it is gone
    EXPECT_EQ(TagHex(tag), "86 06 0A 01 00 03 00 55");
}

TEST(PlaceTags, DepthsAndIdsOutside16BitsAreRefused)
{
    // 65536 is the first value past 16 bits; written anyway, its low two bytes would name depth 0.
    EXPECT_THROW(FCTRemoveObject2(65536), SWFError);
    EXPECT_THROW(FCTRemoveObject(1, -1), SWFError);
    EXPECT_THROW(FCTRemoveObject(70000, 1), SWFError);
    EXPECT_THROW(FCTPlaceObject(1, 65536, SWFMatrix()), SWFError);
    EXPECT_THROW(
        FCTPlaceObject2(false, false, true, false, 65536, 1, std::nullopt, nullptr, 0, std::nullopt, 0),
        SWFError);
    EXPECT_THROW(FCTPlaceObject2(false, false, true, false, 1, -1, std::nullopt, nullptr, 0, std::nullopt, 0),
        SWFError);
    EXPECT_THROW(
        FCTPlaceObject2(true, false, true, false, 1, 1, std::nullopt, nullptr, 0, std::nullopt, 65536),
        SWFError);
    // Without the character or clip-depth flag, those fields are not written and not checked.
    EXPECT_NO_THROW(
        FCTPlaceObject2(false, true, false, true, 1, -1, std::nullopt, nullptr, 0, std::nullopt, -1));
}

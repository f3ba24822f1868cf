/*
 * Checks that character ids are handed out in order from 1 to 65535 and then refused, and that
 * depths and ids must fit 16 bits.
 */
#include "swf/swf_tag.h"

#include "swf/swf_error.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(NextCharacterId, CountsFromOneAndRefusesToWrap)
{
    // The counter outlives this test, so it is reset on the way in and on the way out.
    ResetCharacterIds();
    EXPECT_EQ(NextCharacterId(), 1);
    EXPECT_EQ(NextCharacterId(), 2);
    for (int id = 3; id <= 65535; ++id)
        ASSERT_EQ(NextCharacterId(), id);
    EXPECT_THROW(NextCharacterId(), SWFError);
    EXPECT_THROW(NextCharacterId(), SWFError) << "stays exhausted, never wraps to 0";
    ResetCharacterIds();
    EXPECT_EQ(NextCharacterId(), 1);
    ResetCharacterIds();
}

TEST(NextCharacterId, DepthAndIdRanges)
{
    EXPECT_EQ(CheckedDepth(65535), 65535);
    EXPECT_EQ(CheckedDepth(0), 0);
    EXPECT_THROW(CheckedDepth(65536), SWFError);
    EXPECT_THROW(CheckedDepth(-1), SWFError);
    EXPECT_THROW(CheckedCharacterId(65536), SWFError);
    EXPECT_THROW(CheckedCharacterId(-1), SWFError);
}

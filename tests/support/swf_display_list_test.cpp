/*
 * Checks the display list against small movies assembled byte by byte, so the expected state after
 * each frame follows from literal tag fields. The bytes go through readSwf first, so a failure can
 * also come from the reader. One test walks through legal changes, the other counts the problems
 * left by illegal ones.
 */
#include "support/swf_display_list.h"

#include "support/swf_handmade.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace kvtest {
namespace {

// The bounds bytes 0x08 0x00 are a RECT with a field width of 1 and four zero values. The zeros
// after them mean no fills, no lines and no edges.
Bytes emptyShape(uint8_t id)
{
    return swfTag(2, { id, 0, 0x08, 0x00, 0, 0, 0x00, 0x00 });
}
// Byte 2, the high half of the depth, stays zero from the vector's construction, so depths reach
// 255.
Bytes place2(uint8_t flags, uint8_t depth, std::initializer_list<uint8_t> rest = {})
{
    Bytes body(3 + rest.size());
    body[0] = flags;
    body[1] = depth;
    std::copy(rest.begin(), rest.end(), body.begin() + 3);
    return swfTag(26, body);
}

TEST(SwfDisplayList, AppliesPlaceMoveReplaceAndRemovePerFrame)
{
    // Flag 0x01 means move, 0x02 a character id follows, 0x04 a matrix follows. In the matrix 0E
    // 52 C0, two clear bits mean no scale and no rotation, 00111 gives 7-bit translations, then
    // 0010100 is 20 and 1011000 is -40.
    Bytes tags = concat({
        emptyShape(1),
        emptyShape(2),
        place2(0x02, 1, { 1, 0 }),
        swfTag(1), // frame 1: id 1 at depth 1
        place2(0x05, 1, { 0x0E, 0x52, 0xC0 }),
        place2(0x02, 2, { 2, 0 }),
        swfTag(1), // move, add id 2
        place2(0x03, 1, { 2, 0 }),
        swfTag(1), // replace the character at depth 1
        swfTag(28, { 1, 0 }),
        swfTag(5, { 2, 0, 2, 0 }),
        swfTag(1), // remove both
        swfTag(0),
    });
    SwfFile f = readSwf(swfMovie(tags, 4));
    ASSERT_TRUE(f.ok()) << ::testing::PrintToString(f.problems);

    using Ids = std::map<uint16_t, uint16_t>;
    const Ids expected[] = { { { 1, 1 } }, { { 1, 1 }, { 2, 2 } }, { { 1, 2 }, { 2, 2 } }, {} };
    SwfDisplayList list(f);
    for (size_t frame = 1; frame <= 4; ++frame) {
        ASSERT_TRUE(list.step());
        EXPECT_EQ(list.ids(), expected[frame - 1]) << "after frame " << frame;
        if (frame == 2) {
            EXPECT_EQ(list.items().at(1).matrix.translateX, 20);
            EXPECT_EQ(list.items().at(1).matrix.translateY, -40);
        }
        // The tag in frame 3 has no matrix, so 20 can only come from the move in frame 2.
        if (frame == 3) {
            EXPECT_EQ(list.items().at(1).matrix.translateX, 20) << "a replace keeps the matrix";
        }
    }
    EXPECT_FALSE(list.step());
    EXPECT_TRUE(list.problems().empty()) << ::testing::PrintToString(list.problems());
    EXPECT_EQ(swfIdsAfterFrame(f, 2), expected[1]);
}

TEST(SwfDisplayList, ReportsImpossibleChanges)
{
    // In order: a good place, a second place at depth 1, a move at empty depth 3 and a removal at
    // empty depth 4. Asking for frame 2 of this one-frame movie adds the fourth problem.
    Bytes tags = concat({ emptyShape(1), place2(0x02, 1, { 1, 0 }), place2(0x02, 1, { 1, 0 }),
        place2(0x01, 3), swfTag(28, { 4, 0 }), swfTag(1), swfTag(0) });
    SwfFile f = readSwf(swfMovie(tags, 1));
    std::vector<std::string> problems;
    EXPECT_EQ(swfIdsAfterFrame(f, 2, &problems), (std::map<uint16_t, uint16_t> { { 1, 1 } }));
    ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("place on an occupied depth at depth 1"), std::string::npos);
    EXPECT_NE(problems[1].find("move of an empty depth at depth 3"), std::string::npos);
    EXPECT_NE(problems[2].find("remove of an empty depth at depth 4"), std::string::npos);
    EXPECT_NE(problems[3].find("only 1 frames"), std::string::npos);
}

} // namespace
} // namespace kvtest

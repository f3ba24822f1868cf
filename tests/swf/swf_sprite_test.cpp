/*
 * Checks sprite records and the carrying of placements from one clip to the next. FinishClip uses
 * the carry list both ways: it puts the placements left by the previous clip in front, adds a
 * closing script before the last ShowFrame, and leaves in the list what is still placed at the
 * end. Clips that follow each other must therefore be finished in that order with the same list.
 */
#include "swf/swf_sprite.h"

#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_place_tags.h"
#include "swf_bytes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kvtest::TagHex;

namespace {

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }
    void TearDown() override { ResetCharacterIds(); }

    FObj* Keep(std::unique_ptr<FObj> tag)
    {
        m_tags.push_back(std::move(tag));
        return m_tags.back().get();
    }
    FObj* Place(int depth)
    {
        return Keep(std::make_unique<FCTPlaceObject2>(
            false, false, true, false, depth, 7, std::nullopt, nullptr, 0, std::nullopt, 0));
    }
    FObj* Frame() { return Keep(std::make_unique<FCTShowFrame>()); }

private:
    // Owns the tags, as the sprites are given plain pointers. When the vector grows it moves the
    // owners, not the tags, so pointers from Keep stay valid.
    std::vector<std::unique_ptr<FObj>> m_tags;
};

} // namespace

TEST_F(SpriteTest, Bytes)
{
    // Six body bytes: id, frame count 0 and the End tag; 39 << 6 | 6 is 0x09C6.
    FDTSprite empty;
    EXPECT_EQ(empty.CharacterId(), 1);
    EXPECT_EQ(empty.TagCode(), 39);
    EXPECT_EQ(TagHex(empty), "C6 09 01 00 00 00 00 00");

    FDTSprite one;
    one.AddTag(Frame());
    EXPECT_EQ(one.FrameCount(), 1u);
    EXPECT_EQ(TagHex(one), "C8 09 02 00 01 00 40 00 00 00");
}

TEST_F(SpriteTest, CarryListFollowsPlacementsAndRemovals)
{
    FObj* kept = Place(1);
    FObj* removedLater = Place(2);
    FObj* sameDepth = Place(2);
    FDTSprite first;
    first.AddTag(kept);
    first.AddTag(removedLater);
    first.AddTag(sameDepth);
    first.AddTag(Frame());
    first.AddTag(Keep(std::make_unique<FCTRemoveObject2>(2)));
    first.AddTag(Frame());
    CarryList carry;
    first.FinishClip(carry, false);
    // Of two placements at depth 2 the first leaves with the one removal.
    EXPECT_EQ(carry, (CarryList { kept, sameDepth }));
    // The closing script stands before the last ShowFrame: play the parent on.
    ASSERT_EQ(first.Tags().size(), 7u);
    EXPECT_EQ(TagHex(*first.Tags()[5]), "09 03 8B 04 00 2E 2E 2F 00 06 00");
    EXPECT_TRUE(first.Tags()[6]->IsShowFrame());
    EXPECT_EQ(first.FrameCount(), 2u);

    // Removes character 7 at depth 1, placed back in the first clip, so kept must drop out of the
    // list.
    FObj* removal = Keep(std::make_unique<FCTRemoveObject>(7, 1));
    FDTSprite second;
    second.AddTag(removal);
    second.AddTag(Frame());
    second.FinishClip(carry, true);
    // The carried placements come first; the last clip stops.
    ASSERT_EQ(second.Tags().size(), 5u);
    EXPECT_EQ(second.Tags()[0], kept);
    EXPECT_EQ(second.Tags()[1], sameDepth);
    EXPECT_EQ(TagHex(*second.Tags()[3]), "02 03 07 00");
    EXPECT_EQ(carry, (CarryList { sameDepth }));

    // A clip without frames gets its script at the front.
    FDTSprite frameless;
    CarryList none;
    frameless.FinishClip(none, true);
    ASSERT_EQ(frameless.Tags().size(), 1u);
    EXPECT_EQ(frameless.FrameCount(), 0u);
}

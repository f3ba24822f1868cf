// The skin editor's rules: three clicks pick an arrow variant, two a frame
// rectangle, and typed numbers apply up to the first that is not one.
#include "dialogs/skin_editor/skin_pick.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(SkinPicker, ArrowVariantTakesTwoCornersAndItsPlace)
{
    DimBg skin("/nowhere", "a.dim");
    SkinPicker picker;
    picker.SetSkin(&skin);
    // The editor numbers its sides separately from the skin: EDITOR_BOTTOM is picked here, but the
    // result is read under ARROW_BOTTOM.
    picker.PickArrow(EDITOR_BOTTOM, 0);
    EXPECT_EQ(picker.state(), 1);
    EXPECT_TRUE(picker.Click({ 10, 20 }));
    EXPECT_TRUE(picker.Click({ 50, 60 }));
    EXPECT_TRUE(picker.Click({ 40, 100 }));
    EXPECT_EQ(skin.Side(ARROW_BOTTOM).rects[0], (Rect { 10, 20, 50, 60 }));
    // For the bottom side the third click counts by its distance below the rectangle: 100 - 60 =
    // 40.
    EXPECT_EQ(skin.Side(ARROW_BOTTOM).places[0], 40);
    EXPECT_EQ(picker.state(), 0);
    // The third click ended the pick, so a further one is refused and must not begin a new
    // rectangle.
    EXPECT_FALSE(picker.Click({ 1, 1 }));
    EXPECT_EQ(skin.Side(ARROW_BOTTOM).rects[0], (Rect { 10, 20, 50, 60 }));

    // The place is measured from the variant's own side.
    const struct {
        int editorSide;
        int skinSide;
        Point third;
        int32_t place;
    } sides[] = {
        { EDITOR_TOP, ARROW_TOP, { 0, 5 }, 15 },
        { EDITOR_LEFT, ARROW_LEFT, { 4, 0 }, 6 },
        { EDITOR_RIGHT, ARROW_RIGHT, { 57, 0 }, 7 },
    };
    // The distance runs outward from the edge that faces the side: top 20 - 5 = 15, left 10 - 4 =
    // 6, right 57 - 50 = 7. The other coordinate of the third click does not count.
    for (const auto& s : sides) {
        picker.PickArrow(s.editorSide, 1);
        picker.Click({ 10, 20 });
        picker.Click({ 50, 60 });
        picker.Click(s.third);
        EXPECT_EQ(skin.Side(s.skinSide).rects[1], (Rect { 10, 20, 50, 60 }));
        EXPECT_EQ(skin.Side(s.skinSide).places[1], s.place);
    }
}

TEST(SkinPicker, FramePickEndsAfterThreeClicksWithoutAPlace)
{
    DimBg skin("/nowhere", "a.dim");
    SkinPicker picker;
    picker.SetSkin(&skin);
    picker.PickFrame(0);
    picker.Click({ 1, 2 });
    picker.Click({ 30, 40 });
    // A frame has no place to store, so the third click returns false and leaves the rectangle as
    // it is, but it still brings the state back to 0.
    EXPECT_FALSE(picker.Click({ 99, 99 }));
    EXPECT_EQ(skin.bg0, (Rect { 1, 2, 30, 40 }));
    EXPECT_EQ(picker.state(), 0);

    // Without a skin, buttons only record the side; clicks change nothing.
    SkinPicker none;
    none.PickArrow(EDITOR_RIGHT, 1);
    EXPECT_EQ(none.editorSide(), EDITOR_RIGHT);
    EXPECT_EQ(none.variant(), 1);
    EXPECT_FALSE(none.Click({ 1, 1 }));
}

TEST(SkinPicker, TypedNumbersApplyUpToTheFirstThatIsNotOne)
{
    DimBg skin("/nowhere", "a.dim");
    skin.bg1 = { 5, 5, 6, 6 };
    skin.textOff = { 7, 7, 8, 8 };
    SkinPicker picker;
    picker.SetSkin(&skin);
    // The first four texts belong to the arrow and are empty, as none was picked. Of the rest, bg0
    // is taken, "x 1 2 3" stops the reading, and textOff stays unchanged although its own numbers
    // are good.
    picker.ApplyFields("", "", "", "", "1 2 3 4", "x 1 2 3", "9 9 9 9");
    EXPECT_EQ(skin.bg0, (Rect { 1, 2, 3, 4 }));
    EXPECT_EQ(skin.bg1, (Rect { 5, 5, 6, 6 }));
    EXPECT_EQ(skin.textOff, (Rect { 7, 7, 8, 8 }));

    picker.PickArrow(EDITOR_LEFT, 0);
    // With an arrow picked, the first four texts are its rectangle, place, mode and flag, followed
    // by the three frame rectangles. Negative numbers are accepted, both for a place and in a
    // rectangle.
    picker.ApplyFields("1 2 3 4", "-5", "1", "1", "1 2 3 4", "10 11 12 13", "-1 -2 3 4");
    const BArrow& left = skin.Side(ARROW_LEFT);
    EXPECT_EQ(left.rects[0], (Rect { 1, 2, 3, 4 }));
    EXPECT_EQ(left.places[0], -5);
    EXPECT_EQ(left.modes[0], 1);
    EXPECT_EQ(left.flag, 1);
    EXPECT_EQ(skin.textOff, (Rect { -1, -2, 3, 4 }));
    // The text is made from the stored rectangle, so it shows what was applied.
    EXPECT_EQ(picker.ArrowRectText(), "1 2 3 4");
}

} // namespace
} // namespace kv

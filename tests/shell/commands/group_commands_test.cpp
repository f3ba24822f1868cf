/*
 * Draws two rectangles with the mouse tool, groups them through action 32919 and splits them
 * through action 32920. After each step it reads which of the two actions is enabled, so the order
 * of drawing, selecting and triggering matters.
 */
#include "objects/shap.h"
#include "project_frame_fixture.h"

namespace kvtest {
namespace {

using GroupCommands = ProjectFrameTest;

TEST_F(GroupCommands, GroupAndUngroupFollowTheSelection)
{
    Open();
    kv::ObjectEditor& editor = view->editor();
    auto draw = [&](int x) {
        editor.SetTool(kv::kToolRect);
        editor.Press({ x, 40 }, false);
        editor.Release({ x + 30, 70 }, false);
        return editor.focus();
    };
    kv::Shap* a = draw(40);
    kv::Shap* b = draw(100);
    auto states = [&] { return std::array { enabled(32919), enabled(32920) }; };
    EXPECT_EQ(states(), (std::array { false, false })) << "one rectangle focused";
    // Only a is added here: b was drawn last, has the focus and counts as the second selected
    // object, which is enough to enable 32919.
    editor.AddToSelection(a);
    EXPECT_EQ(states(), (std::array { true, false })) << "two selected";
    action(32919)->trigger();
    ASSERT_TRUE(editor.focus() && editor.focus()->type == kv::SHAP_GROUP);
    EXPECT_EQ(states(), (std::array { false, true })) << "a group focused";
    // The group's row replaced the rectangles' rows.
    int objectRows = 0;
    for (const auto& row : rows->model().rows())
        objectRows += row->kind == kv::ROW_OBJECT;
    EXPECT_EQ(objectRows, 1);
    action(32920)->trigger();
    EXPECT_EQ(editor.focus(), b);
    EXPECT_EQ(states(), (std::array { false, false }));
}

} // namespace
} // namespace kvtest

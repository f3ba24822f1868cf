/*
 * Checks how objects become a group, how a group is taken apart again and how a prepared group is
 * placed. Selected objects go through GroupSelection, which moves them out of the layer list into
 * a new focused group; UngroupFocus and Undo bring them back into the list. Prepared groups take
 * another way in: they wait in the editor as the pending object until a drag places them. The
 * tests follow the children by raw pointer while the group or the document owns them, and compare
 * positions, times and layers.
 */
#include "editor_fixture.h"
#include "objects/s_group.h"
#include "objects/s_sound_a.h"
#include "views/tools/object_editor.h"

namespace {

using kvtest::EditorTest;
using Grouping = EditorTest;

// Gives the children as plain pointers that own nothing, first child first, for comparison with an
// expected list.
std::vector<kv::Shap*> ChildrenOf(const kv::SGroup& group)
{
    std::vector<kv::Shap*> list;
    for (const auto& child : group.children)
        list.push_back(child.get());
    return list;
}

// The order of picking has no effect: { 3, 2, 1, 0 } gives the children { 0, 2 }, just as { 0, 2 }
// does. The group's span runs from the earliest start to the latest end of its children, here 100
// to 2500; the sound's 0 to 9000 does not widen it.
TEST_F(Grouping, GroupTakesTheSelectionInLayerOrderAndLeavesSoundsAndControlBars)
{
    struct Case {
        const char* what;
        std::vector<int> selected; // indices into the objects below
        int focused; // then focused (it stays in the selection), -1 none
        bool grouped;
        std::vector<int> children;
        int32_t start, end; // ms from the movie start
        std::vector<int> below; // the document under the group, top first
    };
    // 0 rectangle 100-2000, 1 sound 0-9000, 2 rectangle 300-2500,
    // 3 control-bar rectangle 50-9500, 4 rectangle 400-1200.
    const Case cases[] = {
        { "two rectangles", { 0, 2 }, -1, true, { 0, 2 }, 100, 2500, { 1, 3, 4 } },
        { "picked bottom up, sound and bar along", { 3, 2, 1, 0 }, -1, true, { 0, 2 }, 100, 2500,
            { 1, 3, 4 } },
        { "the span is the members' own", { 4, 0 }, -1, true, { 0, 4 }, 100, 2000, { 1, 2, 3 } },
        { "the top one focused keeps its layer", { 2, 0 }, 0, true, { 0, 2 }, 100, 2500, { 1, 3, 4 } },
        { "a focused sound stays out", { 0, 1, 2 }, 1, true, { 0, 2 }, 100, 2500, { 1, 3, 4 } },
        { "only a sound and a control bar", { 1, 3 }, -1, false, {}, 0, 0, { 0, 1, 2, 3, 4 } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Reset comes first, while the objects the editor may refer to still exist. It also
        // empties the history, without which the undo count of 1 would hold for the first case
        // only.
        editor.Reset();
        shapes().objects.clear();
        const int32_t s = int32_t(doc->start_time);
        // The sound is a sound object, as the history reads its file name.
        auto addSound = [&](int32_t from, int32_t to) {
            auto sound = std::make_unique<kv::SSoundA>(s + from, s + to);
            // Taken before the move, which leaves `sound` null.
            kv::Shap* raw = sound.get();
            shapes().AddLast(std::move(sound));
            return raw;
        };
        // A braced list is evaluated from left to right and each object goes below the one before,
        // so an index here is also the layer the table counts on.
        kv::Shap* objects[] = { add(0, 0, 20, 20, 100, 2000), addSound(0, 9000),
            add(40, 10, 60, 30, 300, 2500), add(0, 0, 300, 200, 50, 9500), add(80, 0, 90, 10, 400, 1200) };
        objects[3]->type = kv::SHAP_FC;
        for (int i : k.selected)
            editor.AddToSelection(objects[i]);
        if (k.focused >= 0) {
            editor.SetFocusObject(objects[k.focused]);
            ASSERT_EQ(editor.focus(), objects[k.focused]);
        }
        // Grouping in an earlier case has set the flag, so it is cleared to show what this call
        // does.
        host.modified = false;

        kv::SGroup* group = editor.GroupSelection();
        std::vector<kv::Shap*> below;
        for (int i : k.below)
            below.push_back(objects[i]);
        if (!k.grouped) {
            EXPECT_EQ(group, nullptr);
            EXPECT_EQ(order(), below);
            EXPECT_FALSE(host.modified);
            EXPECT_FALSE(editor.CanUndo());
            continue;
        }
        ASSERT_NE(group, nullptr);
        std::vector<kv::Shap*> children;
        for (int i : k.children)
            children.push_back(objects[i]);
        EXPECT_EQ(ChildrenOf(*group), children);
        EXPECT_EQ(group->startTime, s + k.start);
        EXPECT_EQ(group->endTime, s + k.end);
        EXPECT_EQ(group->scene, core.scene);
        // The group goes on top of everything, even of objects that lay above its members.
        below.insert(below.begin(), group);
        EXPECT_EQ(order(), below);
        EXPECT_EQ(editor.focus(), group);
        EXPECT_TRUE(editor.selection().empty());
        EXPECT_TRUE(host.modified);
        EXPECT_EQ(editor.history()->undoCount(), 1u); // grouping is one undo step
    }
}

TEST_F(Grouping, AMovedGroupUngroupsWhereItWasLeftAndUndoTakesBackUngroupAndGroup)
{
    kv::Shap* a = add(0, 0, 20, 20, 100, 2000);
    kv::Shap* b = add(40, 10, 60, 30, 300, 2500);
    kv::Shap* under = add(0, 0, 200, 200);
    editor.SetFocusObject(a);
    // Moves `a` down by one pixel before grouping. Undoing the group must return it at y = 1, not
    // at 0, as the move is an earlier step of its own.
    drag(client(10, 10), {}, client(10, 11));
    editor.SetFocusObject(nullptr);
    editor.AddToSelection(a);
    editor.AddToSelection(b);
    ASSERT_NE(editor.GroupSelection(), nullptr);
    editor.Undo(); // the group gives its members back, where they were
    ASSERT_EQ(order().size(), 3u);
    EXPECT_EQ((std::array { order()[0]->x1, order()[0]->y1, order()[1]->x1 }), (std::array { 0, 1, 40 }));
    EXPECT_EQ(order()[2], under);
    // Read anew from the list, so the rest of the test does not depend on the undo giving back the
    // same objects.
    a = order()[0];
    b = order()[1];
    editor.AddToSelection(a);
    editor.AddToSelection(b);
    kv::SGroup* group = editor.GroupSelection();
    ASSERT_NE(group, nullptr);

    // The group moves as one.
    core.SetZoom(200);
    editor.SetOrigin(core.transform({}).Origin());
    drag(client(10, 10), { client(12, 12) }, client(20, 30));
    // The drag is (10, 20) in object pixels, so `a` goes from (0, 1) to (10, 21) and `b` from (40,
    // 10) to (50, 30). Children hold frame coordinates, not offsets within the group, and
    // ungrouping need not convert them.
    EXPECT_EQ((std::array { a->x1, a->y1, b->x1, b->y1 }), (std::array { 10, 21, 50, 30 }));

    ASSERT_TRUE(editor.CanUngroup());
    EXPECT_EQ(editor.UngroupFocus(), a);
    EXPECT_EQ(order(), (std::vector<kv::Shap*> { a, b, under }));
    EXPECT_EQ((std::array { a->x1, a->y1, b->x1, b->y1 }), (std::array { 10, 21, 50, 30 }));
    const int32_t s = int32_t(doc->start_time);
    // Both come out with the group's span. Their own times, 100 to 2000 and 300 to 2500, are not
    // restored.
    EXPECT_EQ((std::array { a->startTime, a->endTime, b->startTime, b->endTime }),
        (std::array { s + 100, s + 2500, s + 100, s + 2500 }));
    EXPECT_EQ(editor.focus(), a);

    // Undo puts the whole group back in place of its children.
    editor.Undo();
    ASSERT_EQ(order().size(), 2u);
    ASSERT_EQ(order().front()->type, kv::SHAP_GROUP);
    const auto& back = static_cast<const kv::SGroup&>(*order().front());
    ASSERT_EQ(back.children.size(), 2u);
    const kv::Shap& first = *back.children.front();
    const kv::Shap& second = *back.children.back();
    EXPECT_EQ((std::array { first.x1, first.y1, second.x1 }), (std::array { 10, 21, 50 }));
    EXPECT_EQ(order()[1], under);
}

TEST_F(Grouping, UngroupNeedsAFocusedGroupAndNoMultiSelection)
{
    kv::Shap* a = add(0, 0, 20, 20);
    kv::Shap* b = add(40, 0, 60, 20);
    EXPECT_EQ(editor.UngroupFocus(), nullptr); // nothing focused
    editor.SetFocusObject(a);
    EXPECT_FALSE(editor.CanUngroup()); // not a group
    EXPECT_EQ(editor.UngroupFocus(), nullptr);
    editor.SetFocusObject(nullptr);
    editor.AddToSelection(a);
    editor.AddToSelection(b);
    kv::SGroup* group = editor.GroupSelection();
    kv::Shap* c = add(80, 0, 100, 20);
    // The group was focused, so it joins the selection with `c`; with two objects selected,
    // ungrouping is refused although one is a group.
    editor.AddToSelection(c); // the group and c
    EXPECT_FALSE(editor.CanUngroup());
    EXPECT_EQ(editor.UngroupFocus(), nullptr);
    EXPECT_EQ(order(), (std::vector<kv::Shap*> { group, c }));
}

// A prepared group (as the group library hands one over) of squares, each
// {left, top, side} in object pixels, first child first.
std::unique_ptr<kv::SGroup> SquaresGroup(std::initializer_list<std::array<int, 3>> squares)
{
    auto group = std::make_unique<kv::SGroup>(0, 0);
    for (auto [x, y, w] : squares) {
        // Times 7 and 8 fit no placement, so a child that kept them would be noticed.
        auto child = std::make_unique<kv::Shap>(7, 8);
        child->type = kv::SHAP_RECT;
        child->x1 = x, child->y1 = y, child->x2 = x + w, child->y2 = y + w;
        group->AddChild(std::move(child));
    }
    return group;
}

TEST_F(Grouping, APreparedGroupIsPlacedWithItsFirstChildAtThePressInTheViewsScene)
{
    auto group = SquaresGroup({ { 50, 60, 20 }, { 90, 70, 10 } });
    // Moving the group's owner into the editor leaves the children where they are in memory, so
    // these pointers stay good for the checks.
    kv::Shap* first = group->children.front().get();
    kv::Shap* second = group->children.back().get();
    core.scene = kv::kSceneLoading;
    editor.SetPendingObject(std::move(group), kv::kToolPlace);
    drag(client(10, 20), { client(100, 100) }, client(120, 130));

    ASSERT_EQ(order().size(), 1u);
    auto* placed = dynamic_cast<kv::SGroup*>(order().front());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(editor.focus(), placed);
    EXPECT_EQ(editor.tool(), kv::kToolIdle);
    // The first child goes from (50, 60) to the press at (10, 20), a shift of -40 on both axes,
    // which takes the second from (90, 70) to (50, 30).
    EXPECT_EQ((std::array { first->x1, first->y1, second->x1, second->y1 }), (std::array { 10, 20, 50, 30 }));
    EXPECT_EQ(second->x2 - second->x1, 10); // the drag does not size it
    const int32_t t = int32_t(editor.playTime());
    for (const kv::Shap* s : { static_cast<kv::Shap*>(placed), first, second }) {
        EXPECT_EQ((std::array { s->startTime, s->endTime, s->scene }), (std::array { t, t + 1000, 1 }));
    }
}

TEST_F(Grouping, APlacedGroupStaysWhollyOnTheFrameWhereItFits)
{
    // The first child lies right of the second, so that the first child's
    // corner at a press near the frame's left edge would put the second off
    // the frame. The frame is (0, 0) to (320, 240).
    struct Case {
        const char* what;
        kv::Point press; // object pixels
        kv::Rect second; // where the second child lands
    };
    // At (10, 20) the second child would start at x = -90, so the whole group shifts right by 90.
    // At (310, 230) the first child would reach 350 by 270, so the group goes back by 30 on both
    // axes.
    const Case cases[] = {
        { "near the left edge", { 10, 20 }, { 0, 30, 20, 50 } },
        { "near the bottom right corner", { 310, 230 }, { 180, 210, 200, 230 } },
        { "with room all round: as pressed", { 150, 100 }, { 50, 110, 70, 130 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shapes().RemoveAll();
        auto group = SquaresGroup({ { 200, 60, 40 }, { 100, 70, 20 } });
        kv::Shap* second = group->children.back().get();
        editor.SetPendingObject(std::move(group), kv::kToolPlace);
        drag(client(c.press.x, c.press.y), {}, client(c.press.x, c.press.y));
        ASSERT_EQ(order().size(), 1u);
        EXPECT_EQ((std::array { second->x1, second->y1, second->x2, second->y2 }),
            (std::array { c.second.left, c.second.top, c.second.right, c.second.bottom }));
        // GetBounds includes a margin of 10, which is taken off again. A rectangle equals its
        // intersection with the frame only if it lies wholly within it.
        const kv::Rect drawn = order().front()->GetBounds(0, 0, 100).inflated(-10);
        EXPECT_EQ(drawn.intersected(editor.frameRect()), drawn) << "the group leaves the frame";
    }
}

} // namespace

/*
 * Checks that the start times of buttons with a Play action are gathered from a list and from the
 * groups nested in it. The fixture keeps actions and members in maps keyed by each object's
 * address and installs functions that look them up there, so these must be in place before
 * anything is collected.
 */
#include "export/play_buttons.h"

#include "objects/s_action.h"
#include "objects/shap.h"
#include "objects/shap_list.h"

#include <gtest/gtest.h>

#include <map>

namespace kv {
namespace {

// Buttons and groups as plain objects of their kind; their actions and
// members are kept here and reached through the installed access.
class PlayButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayButtonAccess access;
        // A button made with no kinds never gets an entry in the map, so this returns null for it
        // rather than an empty list.
        access.buttonActions = [this](const Shap& b) -> const std::vector<std::unique_ptr<SEvent>>* {
            auto it = actions.find(&b);
            return it == actions.end() ? nullptr : &it->second;
        };
        access.groupMembers = [this](const Shap& g) {
            std::vector<const Shap*> out;
            for (const auto& m : members[&g])
                out.push_back(m.get());
            return out;
        };
        SetPlayButtonAccess(std::move(access));
    }
    // The installed functions hold a pointer to this fixture, so they are taken out before it is
    // destroyed.
    void TearDown() override { SetPlayButtonAccess({}); }

    std::unique_ptr<Shap> button(int32_t start, std::vector<SEventKind> kinds)
    {
        auto b = std::make_unique<Shap>(start, start + 1000);
        b->type = SHAP_BUTTON;
        for (SEventKind k : kinds) {
            actions[b.get()].push_back(std::make_unique<SEvent>());
            actions[b.get()].back()->kind = k;
        }
        return b;
    }
    std::unique_ptr<Shap> group(std::vector<std::unique_ptr<Shap>> children)
    {
        // The children are owned by the map, not by the group, and live as long as the fixture.
        auto g = std::make_unique<Shap>(0, 1000);
        g->type = SHAP_GROUP;
        members[g.get()] = std::move(children);
        return g;
    }

    std::map<const Shap*, std::vector<std::unique_ptr<SEvent>>> actions;
    std::map<const Shap*, std::vector<std::unique_ptr<Shap>>> members;
};

TEST_F(PlayButtonsTest, FindsPlayButtonsAtEveryDepthOfGroupsInListOrder)
{
    ShapList list;
    list.AddLast(button(700, { EVENT_STOP, EVENT_PLAY }));
    list.AddLast(button(800, { EVENT_STOP, EVENT_GETURL }));
    list.AddLast(button(900, {}));
    std::vector<std::unique_ptr<Shap>> inner;
    inner.push_back(button(300, { EVENT_PLAY }));
    std::vector<std::unique_ptr<Shap>> outer;
    outer.push_back(group(std::move(inner)));
    outer.push_back(button(-50, { EVENT_PLAY }));
    auto outerGroup = group(std::move(outer));
    // Taken before the move below empties outerGroup; the object keeps its address, which is also
    // its key in members.
    const Shap& groups = *outerGroup;
    list.AddLast(std::move(outerGroup));
    // Another kind with a Play action in the table is not a button.
    auto rect = button(100, { EVENT_PLAY });
    rect->type = SHAP_RECT;
    list.AddLast(std::move(rect));

    // List order, not time order: 700 comes before 300, which lies two groups deep. The start of
    // -50 is given as 0, and 800 has no Play action.
    EXPECT_EQ(PlayButtonTimes(list), (std::vector<uint32_t> { 700, 300, 0 }));
    std::vector<uint32_t> fromGroup;
    CollectPlayButtons(groups, fromGroup);
    EXPECT_EQ(fromGroup, (std::vector<uint32_t> { 300, 0 }));

    // Without the button and group kinds installed nothing counts.
    SetPlayButtonAccess({});
    EXPECT_TRUE(PlayButtonTimes(list).empty());
}

} // namespace
} // namespace kv

// The buttons that start the movie playing, for the export's automatic stop
// flags: every button whose actions include Play, at any depth of groups.
//
// The button and group kinds install how their actions and children are
// reached (SetPlayButtonAccess); until they do, no object counts as a play
// button. GUI thread, or a thread that owns the objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class SEvent;
class Shap;
class ShapList;

struct PlayButtonAccess {
    // The actions of a button object (kind SHAP_BUTTON); null when it has none.
    std::function<const std::vector<std::unique_ptr<SEvent>>*(const Shap& button)> buttonActions;
    // The members of a group object (kind SHAP_GROUP) in their order.
    std::function<std::vector<const Shap*>(const Shap& group)> groupMembers;
};

// Installs the access (replacing the one before); an empty one removes it.
void SetPlayButtonAccess(PlayButtonAccess access);

// True when one of the button's actions is Play.
bool ButtonHasPlayAction(const Shap& button);

// Appends the start time of every play button among the group's members, in
// order, searching groups inside it the same way.
void CollectPlayButtons(const Shap& group, std::vector<uint32_t>& times);

// The start times of the play buttons of the whole list, in list order;
// negative times count as 0.
std::vector<uint32_t> PlayButtonTimes(const ShapList& objects);

} // namespace kv

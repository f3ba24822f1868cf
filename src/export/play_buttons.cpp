/*
 * Walks objects depth first and gathers the start times of buttons that carry a Play action,
 * reaching actions and group members through the callbacks of one PlayButtonAccess. That access is
 * a single object for the whole process and takes no lock, so it must be installed before a search
 * and not replaced during one.
 */
#include "export/play_buttons.h"

#include "objects/s_action.h"
#include "objects/shap.h"
#include "objects/shap_list.h"

#include <algorithm>

namespace kv {

namespace {

PlayButtonAccess& installedAccess()
{
    static PlayButtonAccess access;
    return access;
}

void collect(const Shap& object, std::vector<uint32_t>& times)
{
    if (object.type == SHAP_BUTTON && ButtonHasPlayAction(object)) {
        // Clamped before the cast: a start of -5 gives 0, where the cast alone would give
        // 4294967291.
        times.push_back(uint32_t(std::max(object.startTime, 0)));
    } else if (object.type == SHAP_GROUP && installedAccess().groupMembers) {
        for (const Shap* member : installedAccess().groupMembers(object))
            if (member)
                collect(*member, times);
    }
}

} // namespace

void SetPlayButtonAccess(PlayButtonAccess access)
{
    installedAccess() = std::move(access);
}

bool ButtonHasPlayAction(const Shap& button)
{
    const PlayButtonAccess& access = installedAccess();
    const auto* actions = access.buttonActions ? access.buttonActions(button) : nullptr;
    return actions && std::any_of(actions->begin(), actions->end(), [](const auto& e) {
        return e && e->kind == EVENT_PLAY;
    });
}

void CollectPlayButtons(const Shap& group, std::vector<uint32_t>& times)
{
    if (group.type == SHAP_GROUP)
        collect(group, times);
}

std::vector<uint32_t> PlayButtonTimes(const ShapList& objects)
{
    std::vector<uint32_t> times;
    for (const auto& object : objects.objects)
        collect(*object, times);
    return times;
}

} // namespace kv

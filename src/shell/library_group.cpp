/*
 * Hands groups between the view and the library as clones, so the originals stay with their
 * owners. One direction clones the focused group or wraps clones of the selection in a new group;
 * the other clones a library entry and links its pictures.
 */
#include "shell/library_group.h"

#include "objects/s_group.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "shell/group_library.h"
#include "views/tools/object_editor.h"
#include "views/view_core.h"

#include <algorithm>
#include <limits>

namespace kv {

std::unique_ptr<Shap> GroupForLibrary(ObjectEditor& editor)
{
    if (const Shap* focus = editor.focus(); focus && focus->type == SHAP_GROUP)
        return focus->Clone();
    const std::vector<Shap*>& selected = editor.selection();
    ShapList* list = editor.objects();
    if (selected.empty() || !list)
        return nullptr;
    // Reversed extremes let the first object set both ends: objects at 500-900 and 200-700 give
    // 200-900.
    int64_t start = std::numeric_limits<int64_t>::max();
    int64_t end = std::numeric_limits<int64_t>::min();
    std::vector<std::unique_ptr<Shap>> copies;
    // Walking the document's list instead of the selection keeps the document order in the group.
    for (const auto& object : list->objects) {
        if (object->type == SHAP_SOUND || object->type == SHAP_FC
            || std::find(selected.begin(), selected.end(), object.get()) == selected.end())
            continue;
        start = std::min<int64_t>(start, object->startTime);
        end = std::max<int64_t>(end, object->endTime);
        copies.push_back(object->Clone());
    }
    // A selection of nothing but sounds ends here, before the untouched extremes could become the
    // group's times.
    if (copies.empty())
        return nullptr;
    auto group = std::make_unique<SGroup>(int32_t(start), int32_t(end));
    group->scene = editor.core().scene;
    for (auto& copy : copies)
        group->AddChild(std::move(copy));
    return group;
}

std::unique_ptr<Shap> CopyLibraryGroup(GroupLibrary& library, size_t index)
{
    if (index >= library.entries().size() || !library.entries()[index].group)
        return nullptr;
    std::unique_ptr<Shap> copy = library.entries()[index].group->Clone();
    if (auto* group = dynamic_cast<SGroup*>(copy.get()))
        group->LinkImages(library.images());
    return copy;
}

} // namespace kv

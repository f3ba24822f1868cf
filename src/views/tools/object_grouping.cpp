// Group and Ungroup on the editing view's selection.
#include "objects/s_group.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "views/tools/object_editor.h"
#include "views/view_core.h"

#include <algorithm>
#include <limits>

namespace kv {

namespace {

// Sounds have no place on the frame and control-bar rectangles belong to the
// movie's frame: neither goes into a group.
bool Groupable(const Shap& object)
{
    return object.type != SHAP_SOUND && object.type != SHAP_FC;
}

} // namespace

SGroup* ObjectEditor::GroupSelection()
{
    Prune();
    ShapList* list = objects();
    if (!list || m_selection.empty())
        return nullptr;
    // The members in document order, the top one first.
    std::vector<Shap*> members;
    int64_t start = std::numeric_limits<int64_t>::max();
    int64_t end = std::numeric_limits<int64_t>::min();
    for (const auto& object : list->objects) {
        if (!Groupable(*object)
            || std::find(m_selection.begin(), m_selection.end(), object.get()) == m_selection.end())
            continue;
        members.push_back(object.get());
        start = std::min<int64_t>(start, object->startTime);
        end = std::max<int64_t>(end, object->endTime);
    }
    // A selection of sounds and control-bar rectangles alone makes no group.
    if (members.empty())
        return nullptr;
    ObjectEditScope step(m_core.document(), "Group");

    // Only the members leave the document; the other selected objects stay,
    // unselected. A focused object among the selected ones is one of them
    // like the others (in its layer's place among the children, and a
    // focused sound stays out).
    m_selection = members;
    m_host.SelectionCleared();
    if (m_focus) {
        m_focus = nullptr;
        m_host.FocusChanged(nullptr);
    }
    std::vector<std::unique_ptr<Shap>> children = DeleteSelection(false);
    auto group = std::make_unique<SGroup>(int32_t(start), int32_t(end));
    group->scene = m_core.scene;
    for (auto& child : children)
        group->AddChild(std::move(child));
    auto* added = static_cast<SGroup*>(AddObject(std::move(group)));
    SetFocusObject(added, true);
    m_host.InvalidateAll();
    return added;
}

bool ObjectEditor::CanUngroup() const
{
    const Shap* group = focus();
    return group && group->type == SHAP_GROUP && selection().empty();
}

Shap* ObjectEditor::UngroupFocus()
{
    Prune();
    if (!objects() || !CanUngroup())
        return nullptr;
    auto* group = dynamic_cast<SGroup*>(m_focus);
    if (!group)
        return nullptr;
    ObjectEditScope step(m_core.document(), "Ungroup");
    m_host.InvalidateRect(BoundsOf(*group).inflated(5));
    Shap* first = group->children.empty() ? nullptr : group->children.front().get();
    // From the last child to the first, so that the first ends on top.
    while (!group->children.empty()) {
        std::unique_ptr<Shap> child = std::move(group->children.back());
        group->children.pop_back();
        child->startTime = group->startTime;
        child->endTime = group->endTime;
        const Rect bounds = BoundsOf(*child);
        AddObject(std::move(child));
        m_host.InvalidateRect(bounds.inflated(5));
    }
    DeleteSelection(true);
    SetFocusObject(first, true);
    return first;
}

} // namespace kv

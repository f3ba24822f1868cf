// Tool 21: the press puts the prepared object (a group from the group
// library) with its first child's corner at the pointer, from the play time
// for a second in the view's scene, then moves it as little as keeps it
// wholly on the frame where it fits (its first child need not be its
// left-most or top-most one); the release hands it to the document. It keeps
// its size while the button is held.
#include "objects/s_group.h"
#include "views/tools/new_object_placement.h"
#include "views/tools/object_editor.h"
#include "views/tools/tool_state.h"

namespace kv {

namespace {

// How far an object's bounds reach past its drawing for the handles.
constexpr int32_t kHandleRoom = 10;

class PlaceObject final : public ToolState {
public:
    void Press(ObjectEditor& editor, const PointerEvent& event) const override
    {
        editor.StartNewObject(event.client);
        auto* group = dynamic_cast<SGroup*>(editor.pendingObject());
        if (!group || group->children.empty())
            return;
        for (auto& child : group->children) {
            child->scene = group->scene;
            child->startTime = group->startTime;
            child->endTime = group->endTime;
        }
        const Shap& first = *group->children.front();
        group->Move(group->x1 - first.x1, group->y1 - first.y1);
        // The children as drawn, without the room their handles take.
        const Rect extent = group->GetBounds(0, 0, 100).inflated(-kHandleRoom);
        if (const auto [dx, dy] = ShiftOntoFrame(extent, editor.frameRect()); dx != 0 || dy != 0)
            group->Move(dx, dy);
        editor.host().InvalidateAll();
    }
    void Drag(ObjectEditor&, const PointerEvent&) const override { }
    void Release(ObjectEditor& editor, const PointerEvent&) const override { editor.CommitNewObject(); }
};

} // namespace

const ToolState& PlaceObjectTool()
{
    static const PlaceObject state;
    return state;
}

} // namespace kv

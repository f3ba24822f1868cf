// Tool 8: the multi-selection follows the pointer; the drag is one undo step
// for all of its objects.
#include "objects/shap.h"
#include "views/tools/object_editor.h"
#include "views/tools/tool_state.h"

namespace kv {

namespace {

// Moves the objects by the difference between the total travel and the part already applied:
// totals of 5 and then 8 give moves of 5 and 3.
void FollowSelection(ObjectEditor& editor, Point pointer)
{
    auto& drag = editor.drag();
    const Point target = MoveTarget(editor, drag.press, pointer);
    for (Shap* object : editor.selection())
        object->Move(target.x - drag.moved.x, target.y - drag.moved.y);
    // Updated only after the loop, so all objects get the same step.
    drag.moved = target;
    drag.last = pointer;
}

class MoveSelection final : public ToolState {
public:
    // The idle tool's press has already set the start point and begun the drag step.
    void Press(ObjectEditor&, const PointerEvent&) const override { }

    void Drag(ObjectEditor& editor, const PointerEvent& event) const override
    {
        FollowSelection(editor, event.client);
        editor.host().SetModified(true);
        editor.host().InvalidateAll();
    }

    void Release(ObjectEditor& editor, const PointerEvent& event) const override
    {
        // The final pointer position is applied before the step ends, so that it belongs to the
        // same undo step.
        FollowSelection(editor, event.client);
        editor.EndDragStep("Move");
        editor.SetTool(kToolIdle);
        // The idle tool tests the next press against these bounds, so they must match the moved
        // objects.
        editor.UpdateSelectionBounds();
    }
};

} // namespace

const ToolState& MoveSelectionTool()
{
    static const MoveSelection state;
    return state;
}

} // namespace kv

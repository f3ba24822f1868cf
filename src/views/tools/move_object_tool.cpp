// Tool 3: the focused object follows the pointer. The object's displacement
// is always the whole pointer travel since the press in object pixels. The
// drag is one undo step.
#include "objects/shap.h"
#include "views/tools/object_editor.h"
#include "views/tools/tool_state.h"

namespace kv {

namespace {

void FollowObject(ObjectEditor& editor, Shap& object, Point pointer)
{
    auto& drag = editor.drag();
    const Point target = MoveTarget(editor, drag.press, pointer);
    const Rect before = editor.BoundsOf(object);
    object.Move(target.x - drag.moved.x, target.y - drag.moved.y);
    drag.moved = target;
    drag.focusLast = pointer;
    editor.host().InvalidateRect(before.united(editor.BoundsOf(object)).inflated(5));
}

class MoveObject final : public ToolState {
public:
    void Press(ObjectEditor&, const PointerEvent&) const override { }

    void Drag(ObjectEditor& editor, const PointerEvent& event) const override
    {
        Shap* focus = editor.focus();
        if (!focus)
            return;
        FollowObject(editor, *focus, event.client);
        editor.host().SetModified(true);
    }

    void Release(ObjectEditor& editor, const PointerEvent& event) const override
    {
        editor.SetTool(kToolIdle);
        Shap* focus = editor.focus();
        if (!focus)
            return;
        FollowObject(editor, *focus, event.client);
        editor.EndDragStep("Move");
        editor.host().InvalidateRect(editor.drag().focusBounds.inflated(5));
        editor.drag().focusBounds = editor.BoundsOf(*focus);
        editor.host().InvalidateRect(editor.drag().focusBounds.inflated(5));
    }
};

} // namespace

const ToolState& MoveObjectTool()
{
    static const MoveObject state;
    return state;
}

} // namespace kv

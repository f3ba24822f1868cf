// Tool 4: the focused object's handle picked at the press follows the pointer.
// The drag is one undo step.
#include "objects/shap.h"
#include "views/tools/object_editor.h"
#include "views/tools/tool_state.h"

namespace kv {

namespace {

class ResizeObject final : public ToolState {
public:
    void Press(ObjectEditor&, const PointerEvent&) const override { }

    void Drag(ObjectEditor& editor, const PointerEvent& event) const override
    {
        Shap* focus = editor.focus();
        if (!focus)
            return;
        // BoundsOf is read before DragHandle changes the shape, so that the repaint covers both
        // the place the object leaves and the one it takes.
        const Rect before = editor.BoundsOf(*focus);
        const Point q = editor.ClientToObject(event.client);
        focus->DragHandle(q.x, q.y);
        editor.host().InvalidateRect(before.united(editor.BoundsOf(*focus)).inflated(5));
        editor.host().SetModified(true);
    }

    void Release(ObjectEditor& editor, const PointerEvent&) const override
    {
        // The mode ends before the focus is checked, so a drag whose object has gone still leaves
        // the tool.
        editor.SetTool(kToolIdle);
        Shap* focus = editor.focus();
        if (!focus)
            return;
        focus->EndDrag();
        editor.EndDragStep("Resize");
        // drag().focusBounds still holds the bounds stored earlier; they are repainted before the
        // new bounds replace them, then the new place is repainted too.
        editor.host().InvalidateRect(editor.drag().focusBounds.inflated(5));
        editor.drag().focusBounds = editor.BoundsOf(*focus);
        editor.host().InvalidateRect(editor.drag().focusBounds.inflated(5));
    }
};

} // namespace

const ToolState& ResizeObjectTool()
{
    static const ResizeObject state;
    return state;
}

} // namespace kv

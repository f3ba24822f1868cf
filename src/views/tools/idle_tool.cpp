// Tool 0: a press picks what the drag that follows does.
#include "objects/shap.h"
#include "views/tools/object_editor.h"
#include "views/tools/tool_state.h"
#include "views/view_core.h"

namespace kv {

namespace {

// The locked flag shares its field with a sound's streaming flag.
bool IsLocked(const Shap& object)
{
    // The type is tested first, so a streaming sound is not taken for a locked object.
    return object.type != SHAP_SOUND && object.streaming != 0;
}

// Tries the targets of a press in a fixed order: the multi-selection, a Ctrl-click, a pointer
// sample, a handle of the focused object, then whatever object lies under the pointer. A branch
// that starts a drag fills the shared drag state before it switches tools, because the next tool
// reads it. The class has no fields, so one shared instance is enough.
class Idle final : public ToolState {
public:
    void Press(ObjectEditor& editor, const PointerEvent& event) const override
    {
        const Point p = event.client;
        auto& drag = editor.drag();
        // A press inside the multi-selection moves all of it.
        if (!editor.selection().empty() && editor.selectionBounds().contains(p)) {
            drag.press = drag.start = drag.last = p;
            // The move tools apply the difference between the total travel and moved; a value left
            // from an earlier drag would make the objects jump.
            drag.moved = {};
            editor.BeginDragStep();
            editor.SetTool(kToolMoveSelection);
            return;
        }
        if (event.ctrl) {
            // A Ctrl press that hits no object falls through to the tests below.
            if (Shap* hit = editor.HitTestObject(p)) {
                editor.AddToSelection(hit);
                editor.host().ShowAlignBar(editor.selection().size() >= 2);
                return;
            }
        }
        if (editor.PickCursorPoint(p)) {
            editor.SetFocusObject(nullptr, true);
            // Without a picked sample the press still ends here, and the tool stays idle.
            if (editor.core().pickedSample >= 0) {
                drag.last = p;
                drag.sampleShown = false;
                editor.SetTool(kToolDragSample);
            }
            return;
        }
        Shap* focus = editor.focus();
        const Point o = editor.origin();
        // Tested before the focus changes, so a handle lying over another object resizes the
        // focused one instead of picking the other.
        if (focus && !IsLocked(*focus) && focus->visible
            && focus->HitHandle(p.x, p.y, o.x, o.y, editor.zoom())) {
            drag.focusBounds = editor.BoundsOf(*focus);
            editor.BeginDragStep();
            focus->outlineX2 = focus->outlineY2 = Shap::kNoOutline;
            editor.SetTool(kToolResizeFocus);
            return;
        }
        editor.SetFocusObject(editor.HitTestObject(p), true);
        // Read again because the focus may have changed; the earlier pointer is out of date.
        focus = editor.focus();
        // A locked object can take the focus, but a drag from it becomes a rubber band.
        if (!focus || IsLocked(*focus) || !focus->visible) {
            drag.start = drag.last = p;
            editor.SetTool(kToolRubberBand);
            return;
        }
        focus->outlineX2 = focus->outlineY2 = Shap::kNoOutline;
        drag.press = drag.focusLast = p;
        drag.moved = {};
        // The bounds before the move, which the move tool repaints on release to clear the old
        // place.
        drag.focusBounds = editor.BoundsOf(*focus);
        editor.BeginDragStep();
        editor.SetTool(kToolMoveFocus);
    }

    void Drag(ObjectEditor&, const PointerEvent&) const override { }
    void Release(ObjectEditor&, const PointerEvent&) const override { }
};

} // namespace

const ToolState& IdleTool()
{
    static const Idle state;
    return state;
}

} // namespace kv

// Tool 9: a rubber band; the release selects the objects inside it (with
// Ctrl, those it touches).
#include "views/tools/object_editor.h"
#include "views/tools/tool_state.h"

#include <algorithm>

namespace kv {

namespace {

class RubberBand final : public ToolState {
public:
    void Press(ObjectEditor&, const PointerEvent&) const override { }

    void Drag(ObjectEditor& editor, const PointerEvent& event) const override
    {
        // The frame follows drag().last, so the old one is copied before last moves; the union of
        // the two erases the old outline and shows the new one.
        const Rect before = *editor.dragFrame();
        editor.drag().last = event.client;
        editor.host().InvalidateRect(before.united(*editor.dragFrame()).inflated(1));
    }

    void Release(ObjectEditor& editor, const PointerEvent& event) const override
    {
        editor.drag().last = event.client;
        // The band is copied while the tool is still active, because SelectInRect needs it after
        // SetTool has ended the mode.
        const Rect band = *editor.dragFrame();
        editor.SetTool(kToolIdle);
        editor.host().InvalidateRect(band.inflated(1));
        editor.SelectInRect(band, event.ctrl);
        // The align bar appears from two selected objects on.
        editor.host().ShowAlignBar(editor.selection().size() >= 2);
    }
};

} // namespace

const ToolState& RubberBandTool()
{
    static const RubberBand state;
    return state;
}

} // namespace kv

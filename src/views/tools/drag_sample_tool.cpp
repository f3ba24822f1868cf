// Tool 1: a picked pointer sample follows the pointer, shown as lines from
// the sample before it through the pointer to the one after it; the release
// stores its new place.
#include "views/tools/object_editor.h"
#include "views/tools/tool_state.h"

#include <algorithm>

namespace kv {

namespace {

Rect Around(const std::vector<Point>& line)
{
    Rect r;
    for (Point p : line)
        r = r.united(Rect { p.x, p.y, p.x + 1, p.y + 1 });
    return r.inflated(2);
}

class DragSample final : public ToolState {
public:
    void Press(ObjectEditor&, const PointerEvent&) const override { }

    void Drag(ObjectEditor& editor, const PointerEvent& event) const override
    {
        const Rect before = Around(editor.sampleDragLine());
        editor.drag().last = event.client;
        editor.drag().sampleShown = true;
        editor.host().InvalidateRect(before.united(Around(editor.sampleDragLine())));
    }

    void Release(ObjectEditor& editor, const PointerEvent& event) const override
    {
        editor.drag().sampleShown = false;
        editor.SetTool(kToolIdle);
        editor.MovePickedSample(event.client);
    }
};

} // namespace

const ToolState& DragSampleTool()
{
    static const DragSample state;
    return state;
}

} // namespace kv

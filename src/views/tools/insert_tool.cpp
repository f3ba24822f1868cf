// Tools above 9: the press starts the new object at the pointer, the drag
// sizes it and the release hands it to the document.
#include "views/tools/object_editor.h"
#include "views/tools/tool_state.h"

namespace kv {

namespace {

class Insert final : public ToolState {
public:
    void Press(ObjectEditor& editor, const PointerEvent& event) const override
    {
        editor.StartNewObject(event.client);
    }
    void Drag(ObjectEditor& editor, const PointerEvent& event) const override
    {
        editor.DragNewObject(event.client);
    }
    void Release(ObjectEditor& editor, const PointerEvent& event) const override
    {
        editor.DragNewObject(event.client);
        editor.CommitNewObject();
    }
};

} // namespace

const ToolState& InsertTool()
{
    static const Insert state;
    return state;
}

} // namespace kv

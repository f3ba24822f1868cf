/*
 * Turns a tool mode into the shared state object that handles the mouse in it, and a pointer
 * travel into object pixels.
 */
#include "views/tools/tool_state.h"

#include "views/tools/object_editor.h"

namespace kv {

const ToolState& ToolStateFor(int mode)
{
    switch (mode) {
    case kToolDragSample:
        return DragSampleTool();
    case kToolMoveFocus:
        return MoveObjectTool();
    case kToolResizeFocus:
        return ResizeObjectTool();
    case kToolMoveSelection:
        return MoveSelectionTool();
    case kToolRubberBand:
        return RubberBandTool();
    case kToolPlace:
        return PlaceObjectTool();
    default:
        // Modes above kToolRubberBand without a case of their own insert; the remaining ones fall
        // back to idle.
        return mode > kToolRubberBand ? InsertTool() : IdleTool();
    }
}

Point MoveTarget(const ObjectEditor& editor, Point pressed, Point pointer)
{
    return { editor.ToObject(pointer.x - pressed.x), editor.ToObject(pointer.y - pressed.y) };
}

} // namespace kv

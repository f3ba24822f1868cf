// ToolState: what the left mouse button does in one tool mode. The editor
// passes each press, move and release to the state of its current mode;
// the states keep no data of their own (the drag bookkeeping is the
// editor's), so one instance of each serves every view. GUI thread only.
#pragma once

#include "platform/geom.h"

namespace kv {

class ObjectEditor;

struct PointerEvent {
    Point client; // viewport pixels
    bool ctrl = false;
};

class ToolState {
public:
    virtual ~ToolState() = default;
    virtual void Press(ObjectEditor& editor, const PointerEvent& event) const = 0;
    virtual void Drag(ObjectEditor& editor, const PointerEvent& event) const = 0;
    virtual void Release(ObjectEditor& editor, const PointerEvent& event) const = 0;
};

// The state of a tool mode (the insert tools share one).
const ToolState& ToolStateFor(int mode);

// The whole pointer travel from `pressed` in object pixels, for moves.
Point MoveTarget(const ObjectEditor& editor, Point pressed, Point pointer);

// The states, one file each.
const ToolState& IdleTool();
const ToolState& MoveObjectTool();
const ToolState& ResizeObjectTool();
const ToolState& MoveSelectionTool();
const ToolState& RubberBandTool();
const ToolState& InsertTool();
const ToolState& DragSampleTool();
const ToolState& PlaceObjectTool();

} // namespace kv

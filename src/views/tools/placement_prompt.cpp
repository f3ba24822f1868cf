#include "views/tools/placement_prompt.h"

#include "views/tools/object_editor.h"

namespace kv {

const char* PlacementPrompt(int mode, bool hasPendingObject)
{
    // Tools that draw an object of their own kind wait from the moment they
    // are chosen.
    switch (mode) {
    case kToolLine:
        return "Drag on the frame to draw the line";
    case kToolRect:
        return "Drag on the frame to draw the rectangle";
    case kToolEllipse:
        return "Drag on the frame to draw the ellipse";
    case kToolControlBar:
        return "Drag on the frame to place the control bar";
    case kToolTextField:
        return "Drag on the frame to place the text field";
    default:
        break;
    }
    if (!hasPendingObject)
        return nullptr;
    // A picture and a group keep their size: a click places them.
    switch (mode) {
    case kToolNote:
        return "Drag on the frame to place the note";
    case kToolText:
        return "Drag on the frame to place the text";
    case kToolButton:
        return "Drag on the frame to place the button";
    case kToolImage:
        return "Click on the frame to place the picture";
    case kToolPlace:
        return "Click on the frame to place the group";
    default:
        return nullptr;
    }
}

} // namespace kv

/*
 * Turns a press on a row element into the gesture that drags it. The row's kind tells which list
 * hit.item points into. Frames and samples are resolved from address to index, since their
 * gestures move them by position, while objects are passed by reference.
 */
#include "views/row_editing/row_gesture.h"

#include "core/document/glimpser.h"
#include "views/timeline/row_model.h"

namespace kv {

namespace {

// Returns -1 when no frame has this address, which BeginRowGesture turns into a null gesture.
int FrameIndexOf(const glimpser& document, const void* item)
{
    for (size_t i = 0; i < document.frames.size(); ++i)
        if (document.frames[i].get() == item)
            return int(i);
    return -1;
}

int SampleIndexOf(const glimpser& document, const void* item)
{
    int i = 0;
    for (const mouse_item& m : document.track.samples) {
        if (&m == item)
            return i;
        ++i;
    }
    return -1;
}

} // namespace

std::unique_ptr<RowGesture> BeginRowGesture(
    glimpser& document, const TreeRow& row, const RowHit& hit, int64_t pressTime, bool ctrl)
{
    switch (row.kind) {
    case ROW_OBJECT:
        // The hit must name the object the row holds now; otherwise no drag starts.
        if (row.object && hit.item == row.object)
            return MakeObjectBarGesture(document, *row.object, hit.endHandle, pressTime);
        return nullptr;
    case ROW_GRAPHICS: {
        const int frame = FrameIndexOf(document, hit.item);
        return frame < 0 ? nullptr : MakeFrameGesture(document, frame, pressTime, ctrl);
    }
    case ROW_MOUSE: {
        const int sample = SampleIndexOf(document, hit.item);
        return sample < 0 ? nullptr : MakeCursorPointGesture(document, sample, pressTime, ctrl);
    }
    default:
        return nullptr;
    }
}

// There is no hit to look at, so endHandle is fixed to false and the sound's duration cannot
// change through this drag.
std::unique_ptr<RowGesture> BeginSoundBarGesture(glimpser& document, Shap& sound, int64_t pressTime)
{
    // A sound's bar moves as an object's body does.
    return MakeObjectBarGesture(document, sound, false, pressTime);
}

} // namespace kv

/*
 * Works out the rectangle of a new object in three stages: PlaceNewObject sets it at a point,
 * SizeNewObject moves its second corner and FinishNewObject enlarges notes that stayed too small.
 * The tool and any picture decide which sides may change. ShiftOntoFrame stands apart: it changes
 * no object and only returns the offset that brings an extent onto a frame.
 */
#include "views/tools/new_object_placement.h"

#include "objects/s_button.h"
#include "objects/s_dim.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "views/tools/object_editor.h"

#include <cstdlib>
#include <optional>

namespace kv {

namespace {

std::optional<Size> PictureSize(const SImageItem* item)
{
    if (!item || !item->HasPicture())
        return std::nullopt;
    return item->GetSize();
}

// A button's Up picture, for the faces that have pictures.
std::optional<Size> UpPicture(const Shap& object)
{
    const auto* button = dynamic_cast<const SButton*>(&object);
    // Other faces count as having no picture, so such buttons are sized freely by the drag.
    if (!button || (button->faceKind != BUTTON_CUSTOM && button->faceKind != BUTTON_STYLE))
        return std::nullopt;
    return PictureSize(button->faceItems[BUTTON_UP]);
}

// A note's pointer tip comes 50 pixels below its box, at its left edge.
void PointTipBelow(Shap& object, int tool)
{
    if (auto* note = dynamic_cast<SDim*>(&object); note && tool == kToolNote) {
        note->tipX = note->x1;
        note->tipY = note->y2 + 50;
    }
}

// A note side shorter than this came from a click, not a drag.
constexpr int32_t kShortestNoteSide = 8;

int ButtonKind(const Shap& object)
{
    const auto* button = dynamic_cast<const SButton*>(&object);
    return button ? int(button->faceKind) : int(BUTTON_SQUARE);
}

} // namespace

void PlaceNewObject(Shap& object, int tool, Point q)
{
    // Both corners start at q, so an object without a picture has zero size until it is sized.
    object.x1 = object.x2 = q.x;
    object.y1 = object.y2 = q.y;
    if (tool == kToolImage) {
        const auto* image = dynamic_cast<const SImage*>(&object);
        if (const auto size = PictureSize(image ? image->item : nullptr)) {
            object.x2 = q.x + size->cx;
            object.y2 = q.y + size->cy;
        }
    } else if (tool == kToolButton) {
        if (const auto up = UpPicture(object)) {
            // A custom face takes both dimensions from its picture. A style face takes only the
            // height, and its width stays 0 until the drag sets it.
            if (ButtonKind(object) == BUTTON_CUSTOM)
                object.x2 = q.x + up->cx;
            object.y2 = q.y + up->cy;
        }
    }
}

void SizeNewObject(Shap& object, int tool, Point q)
{
    switch (tool) {
    case kToolImage:
    case kToolPlace:
        return; // they keep the size they were placed with
    case kToolButton:
        if (UpPicture(object)) {
            // A custom face falls through to the return and keeps its picture's size.
            if (ButtonKind(object) == BUTTON_STYLE)
                object.x2 = q.x; // the style picture's height stays
            return;
        }
        break;
    default:
        break;
    }
    // The second corner may lie left of or above the first; the corners are not swapped.
    object.x2 = q.x;
    object.y2 = q.y;
    PointTipBelow(object, tool);
}

void FinishNewObject(Shap& object, int tool)
{
    if (tool != kToolNote)
        return;
    bool grown = false;
    auto atLeast = [&grown](int32_t from, int32_t& to, int32_t length) {
        // Widened to 64 bits so that the difference cannot overflow. The magnitude counts, so a
        // note dragged 20 pixels to the left keeps its width, while one of 5 pixels gets the
        // default.
        if (std::abs(int64_t(to) - from) < kShortestNoteSide) {
            to = from + length;
            grown = true;
        }
    };
    atLeast(object.x1, object.x2, kClickedNoteWidth);
    atLeast(object.y1, object.y2, kClickedNoteHeight);
    // The tip hangs from the bottom edge, so it must be set again once the box has grown.
    if (grown)
        PointTipBelow(object, tool);
}

Point ShiftOntoFrame(const Rect& extent, const Rect& frame)
{
    // With nothing to show or nowhere to put it, the shift is zero.
    if (extent.isEmpty() || frame.isEmpty())
        return {};
    auto axis = [](int32_t low, int32_t high, int32_t frameLow, int32_t frameHigh) -> int32_t {
        // An extent too large for the frame lines up with the low edge, even if it overhangs the
        // high one. For a frame of 0 to 100, -10 to 150 shifts by 10, and 90 to 120 shifts by -20.
        if (high - low > frameHigh - frameLow || low < frameLow)
            return frameLow - low;
        if (high > frameHigh)
            return frameHigh - high;
        return 0;
    };
    return { axis(extent.left, extent.right, frame.left, frame.right),
        axis(extent.top, extent.bottom, frame.top, frame.bottom) };
}

} // namespace kv

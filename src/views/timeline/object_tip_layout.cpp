#include "views/timeline/object_tip_layout.h"

#include "objects/shap.h"

#include <algorithm>

namespace kv {

bool ObjectOffScreenAt(const Shap& object, int64_t now)
{
    return object.startTime > now || object.endTime < now;
}

Rect PlaceObjectTip(Point at, Size tip, Size screen)
{
    int x = at.x, y = at.y;
    if (x + tip.cx > screen.cx)
        x = screen.cx - tip.cx;
    if (y + tip.cy > screen.cy)
        y = screen.cy - tip.cy;
    return Rect::fromSize(x, y, tip.cx, tip.cy);
}

Point ObjectTipOrigin(const Shap& object)
{
    switch (object.type) {
    case SHAP_GROUP:
        return { 2 - object.x1, 2 - object.y1 };
    case SHAP_LINE:
    case SHAP_DIM:
        // A line's corners come in any order; a note's picture starts at its
        // smaller corner.
        return { 10 - std::min(object.x1, object.x2), 10 - std::min(object.y1, object.y2) };
    default:
        return { 10 - object.x1, 10 - object.y1 };
    }
}

} // namespace kv

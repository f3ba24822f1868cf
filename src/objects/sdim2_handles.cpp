// The colourful note in the editing view: bounds, handles, the outline with
// its arrow notch, resizing within the skin's smallest box, and the arrow-tip
// drag that moves the arrow round the box.
#include "objects/sdim2.h"

#include "objects/skins/dim_bg.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace kv {

// Widens the base bounds, already inflated by 10, on the arrow's side only. The added reach is in
// view pixels and isn't multiplied by the zoom. Mode 1 reads places[1], and the other arrow mode
// reads places[0].
Rect SDim2::GetBounds(int originX, int originY, int zoom) const
{
    Rect r = Shap::GetBounds(originX, originY, zoom);
    // Rejects a side outside 0 to 3 before it can be used to look up the skin's side.
    if (!skin || arrowMode == kNoArrowMode || arrowSide < 0 || arrowSide > 3)
        return r;
    const int32_t place = skin->Side(arrowSide).places[arrowMode == 1 ? 1 : 0];
    switch (arrowSide) {
    case ARROW_BOTTOM:
        r.bottom += place;
        break;
    case ARROW_LEFT:
        r.left -= place;
        break;
    case ARROW_TOP:
        r.top -= place;
        break;
    default:
        r.right += place;
        break;
    }
    return r;
}

// Walks the rectangle and inserts a box-shaped notch on the arrow's side; the last point repeats
// the first to close the path. Span and reach are added unscaled to the view rectangle, and the
// reach is the gap between the frame and the picture's edge. With r = (100, 100, 300, 200), side
// bottom, span 40 + 20 and reach 30, the notch runs (160, 200), (160, 230), (140, 230), (140,
// 200). Callers must use the returned count, since the default case fills only five entries.
int SDim2::BuildOutline(const Rect& r, int side, const Geometry& g, std::array<Point, 9>& p)
{
    const int32_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
    const int32_t a = g.spanStart, e = g.spanLength;
    switch (side) {
    case ARROW_BOTTOM: {
        const int32_t u = g.picture.bottom - g.frame.bottom;
        p = { { { l, t }, { rr, t }, { rr, b }, { l + a + e, b }, { l + a + e, b + u }, { l + a, b + u },
            { l + a, b }, { l, b }, { l, t } } };
        return 9;
    }
    case ARROW_LEFT: {
        const int32_t u = g.frame.left;
        p = { { { l, t }, { rr, t }, { rr, b }, { l, b }, { l, t + a + e }, { l - u, t + a + e },
            { l - u, t + a }, { l, t + a }, { l, t } } };
        return 9;
    }
    case ARROW_TOP: {
        const int32_t u = g.frame.top;
        p = { { { l, t }, { l + a, t }, { l + a, t - u }, { l + a + e, t - u }, { l + a + e, t }, { rr, t },
            { rr, b }, { l, b }, { l, t } } };
        return 9;
    }
    case ARROW_RIGHT: {
        const int32_t u = g.picture.right - g.frame.right;
        p = { { { l, t }, { rr, t }, { rr, t + a }, { rr + u, t + a }, { rr + u, t + a + e },
            { rr, t + a + e }, { rr, b }, { l, b }, { l, t } } };
        return 9;
    }
    default:
        p[0] = { l, t }, p[1] = { rr, t }, p[2] = { rr, b }, p[3] = { l, b }, p[4] = { l, t };
        return 5;
    }
}

void SDim2::DrawNoteOutline(Canvas& canvas, const Rect& view, int side, const Geometry& g)
{
    std::array<Point, 9> points;
    const int n = BuildOutline(view, side, g, points);
    canvas.InvertPolygon(std::span<const Point>(points.data(), size_t(n)), false);
}

int SDim2::ClassifyPoint(const Rect& box, int x, int y)
{
    // The left edge is tested before the right, so a box without width puts x on its edge in
    // column 0. For the box (10, 10, 50, 40), the point (30, 45) has column 1 and row 2, giving 7,
    // below.
    const int column = x <= box.left ? 0 : x >= box.right ? 2 : 1;
    const int row = y <= box.top ? 0 : y >= box.bottom ? 2 : 1;
    return row * 3 + column;
}

namespace {

Rect tipSquare(const SDim2& note, int originX, int originY, int zoom)
{
    // The square is centred on the tip: left 100, offset -5 and tip 40 at 100 percent from origin
    // 0 give 135, so it spans 132 to 138. The 64-bit sum keeps large coordinates from overflowing.
    const double z = zoom / 100.0;
    const int32_t left = std::min(note.x1, note.x2), top = std::min(note.y1, note.y2);
    const int x
        = int(std::trunc(originX + z * (int64_t(left) + note.geometry.offset.x + note.geometry.tip.x) - 3));
    const int y
        = int(std::trunc(originY + z * (int64_t(top) + note.geometry.offset.y + note.geometry.tip.y) - 3));
    return Rect::fromSize(x, y, 6, 6);
}

} // namespace

void SDim2::DrawHandles(Canvas& canvas, int originX, int originY, int zoom)
{
    outlineX2 = x2;
    outlineY2 = y2;
    const Rect view = ViewRect(originX, originY, zoom);
    std::array<Point, 9> points;
    const int n = BuildOutline(view.inflated(3), arrowSide, geometry, points);
    canvas.InvertPolygon(std::span<const Point>(points.data(), size_t(n)), true);
    FillHandleSquares(canvas, view);
    if (arrowMode != kNoArrowMode)
        canvas.FillRect(tipSquare(*this, originX, originY, zoom), Canvas::kHighlightColour);
}

bool SDim2::HitHandle(int x, int y, int originX, int originY, int zoom)
{
    // The base test runs first and sets dragCode to 8 on a miss, so a box handle wins where it
    // overlaps the tip square.
    const bool hit = Shap::HitHandle(x, y, originX, originY, zoom);
    if (dragCode == 8 && arrowMode != kNoArrowMode
        && tipSquare(*this, originX, originY, zoom).contains(Point { x, y })) {
        dragCode = handleIndex = 9;
        return true;
    }
    return hit;
}

void SDim2::TakeShapeOf(const Shap& before)
{
    Shap::TakeShapeOf(before);
    // An object of another kind gives only its corners; the arrow fields then stay as they are.
    if (const auto* note = dynamic_cast<const SDim2*>(&before)) {
        arrowSide = note->arrowSide;
        arrowMode = note->arrowMode;
        arrowPos = note->arrowPos;
    }
}

// Takes the point in model pixels. The limits treat (x1, y1) as the top-left corner and hold the
// dragged corner, leaving the opposite one in place. With a least width of 80 and x2 at 200,
// dragging code 0 to x = 150 would leave 50, so x1 becomes 120. Without a skin the minimum is 0,
// which still keeps the corners from crossing.
bool SDim2::DragHandle(int x, int y)
{
    int32_t mw = 0, mh = 0;
    if (skin) {
        const Rect min = skin->GetMinSize();
        mw = min.right, mh = min.bottom;
    }
    switch (dragCode) {
    case 0:
        x1 = x, y1 = y;
        if (x2 - x1 < mw)
            x1 = x2 - mw;
        if (y2 - y1 < mh)
            y1 = y2 - mh;
        break;
    case 1:
        x2 = x, y1 = y;
        if (y2 - y1 < mh)
            y1 = y2 - mh;
        if (x - x1 < mw)
            x2 = x1 + mw;
        break;
    case 2:
        x1 = x, y2 = y;
        if (x2 - x1 < mw)
            x1 = x2 - mw;
        if (y - y1 < mh)
            y2 = y1 + mh;
        break;
    case 3:
        x2 = x, y2 = y;
        if (x2 - x1 < mw)
            x2 = x1 + mw;
        if (y2 - y1 < mh)
            y2 = y1 + mh;
        break;
    case 4:
        y1 = std::min(y, y2 - mh);
        break;
    case 5:
        y2 = std::max(y, y1 + mh);
        break;
    case 6:
        x1 = std::min(x, x2 - mw);
        break;
    case 7:
        x2 = std::max(x, x1 + mw);
        break;
    case 9:
        if (!skin)
            break;
        {
            const Rect box { std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2) };
            static constexpr int kSideOfRegion[9]
                = { -1, ARROW_TOP, -1, ARROW_LEFT, -1, ARROW_RIGHT, -1, ARROW_BOTTOM, -1 };
            const int region = ClassifyPoint(box, x, y);
            // Corner regions and the inside map to -1, so the arrow keeps its side there, as it
            // does when the skin has no arrow for the new side.
            if (const int side = kSideOfRegion[region]; side >= 0 && skin->HasArrow(side))
                arrowSide = side;
            // The position follows the mouse along the side; then the arrow
            // leans the way it is being dragged.
            const bool alongX = arrowSide == ARROW_BOTTOM || arrowSide == ARROW_TOP;
            // Uses the side just chosen but the mode from before this step, and passes the
            // distance from the right or bottom edge rather than from the left or top.
            arrowPos = alongX ? skin->ArrowPosFromX(arrowSide, arrowMode, box.right - x)
                              : skin->ArrowPosFromY(arrowSide, arrowMode, box.bottom - y);
            const int dx = x - lastMouseX, dy = y - lastMouseY;
            // The mode numbers are mirrored between opposite sides: moving right gives 1 at the
            // bottom but 0 at the top. No movement along the side keeps the mode.
            switch (arrowSide) {
            case ARROW_BOTTOM:
                arrowMode = dx > 0 ? 1 : dx < 0 ? 0 : arrowMode;
                break;
            case ARROW_TOP:
                arrowMode = dx > 0 ? 0 : dx < 0 ? 1 : arrowMode;
                break;
            case ARROW_LEFT:
                arrowMode = dy > 0 ? 1 : dy < 0 ? 0 : arrowMode;
                break;
            default:
                arrowMode = dy > 0 ? 0 : dy < 0 ? 1 : arrowMode;
                break;
            }
        }
        break;
    default:
        break;
    }
    // Recomputed at once, because the tip square and the notch are both placed from geometry.
    if (skin)
        geometry = ComputeGeometry();
    // Stored for every drag code; the next step of an arrow drag takes its direction from the
    // difference.
    lastMouseX = x;
    lastMouseY = y;
    return true;
}

} // namespace kv

/*
 * Tracks a capture area by two stored corners and lets the pointer drag its sides and corners.
 * HitTest must come first: it picks the held handle and notes the pointer position, DragTo then
 * writes the coordinates that handle drives, and EndDrag lets go. The corners are never reordered
 * during a drag; normalized() sorts them on demand for hit testing and for the rectangles.
 */
#include "dialogs/capture/area_control.h"

#include <algorithm>

namespace kv {

void AreaControl::SetArea(int x1, int y1, int x2, int y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
}

Rect OverlayRectOf(std::span<const Rect> screens)
{
    Rect all;
    for (const Rect& screen : screens)
        all = all.united(screen);
    return all;
}

Rect AreaControl::normalized() const
{
    return { std::min(m_x1, m_x2), std::min(m_y1, m_y2), std::max(m_x1, m_x2), std::max(m_y1, m_y2) };
}

// A 200 by 100 area at the origin puts the button at 68, 34. In an area smaller than the button
// the offsets go negative and it overhangs evenly on both sides.
Rect AreaControl::OkButtonRect(const Rect& a)
{
    return Rect::fromSize(
        a.left + (a.width() - kOkWidth) / 2, a.top + (a.height() - kOkHeight) / 2, kOkWidth, kOkHeight);
}

// The order is top left, top right, bottom left, bottom right, then top, bottom, left, right. The
// codes array in HitTest is indexed the same way, so the two must change together.
std::array<Rect, 8> AreaControl::HandleRects(const Rect& a)
{
    const int s = kHandleSize;
    const int midX = a.left + (a.width() - s) / 2;
    const int midY = a.top + (a.height() - s) / 2;
    return { Rect::fromSize(a.left, a.top, s, s), Rect::fromSize(a.right - s, a.top, s, s),
        Rect::fromSize(a.left, a.bottom - s, s, s), Rect::fromSize(a.right - s, a.bottom - s, s, s),
        Rect::fromSize(midX, a.top, s, s), Rect::fromSize(midX, a.bottom - s, s, s),
        Rect::fromSize(a.left, midY, s, s), Rect::fromSize(a.right - s, midY, s, s) };
}

bool AreaControl::HitTest(int x, int y)
{
    m_last = { x, y };
    const Rect area = normalized();
    const bool a = m_x1 <= m_x2;
    const bool b = m_y1 <= m_y2;
    // Which stored corner or side each square drives, by the corners' order.
    const int corner = (a ? 0 : 1) + (b ? 0 : 2);
    // Rows are picked by corner, columns by the square on screen. With x1 = 50, x2 = 10 and y1
    // below y2 in value, corner is 1, and the top left square gives code 1: x2 and y1, the
    // coordinates that really lie there.
    static constexpr int kCorners[4][4] = {
        { 0, 1, 2, 3 }, // a and b
        { 1, 0, 3, 2 }, // not a, b
        { 2, 3, 0, 1 }, // a, not b
        { 3, 2, 1, 0 }, // neither
    };
    const int codes[8] = { kCorners[corner][0], kCorners[corner][1], kCorners[corner][2], kCorners[corner][3],
        b ? 4 : 5, b ? 5 : 4, a ? 6 : 7, a ? 7 : 6 };
    const std::array<Rect, 8> squares = HandleRects(area);
    // The first match wins, so where squares overlap in a tiny area corners go before sides, and
    // any square goes before the OK button.
    for (size_t i = 0; i < squares.size(); ++i) {
        if (squares[i].contains(Point { x, y })) {
            m_handle = codes[i];
            return true;
        }
    }
    m_handle = OkButtonRect(area).contains(Point { x, y }) ? kOkButton : kNothing;
    return false;
}

bool AreaControl::DragTo(int x, int y)
{
    switch (m_handle) {
    case 0:
        m_x1 = x, m_y1 = y;
        break;
    case 1:
        m_x2 = x, m_y1 = y;
        break;
    case 2:
        m_x1 = x, m_y2 = y;
        break;
    case 3:
        m_x2 = x, m_y2 = y;
        break;
    case 4:
        m_y1 = y;
        break;
    case 5:
        m_y2 = y;
        break;
    case 6:
        m_x1 = x;
        break;
    case 7:
        m_x2 = x;
        break;
    case kMove: {
        // Both corners shift by the same step since the last position, which keeps the size;
        // without renewing m_last the steps would add up twice.
        const int dx = x - m_last.x, dy = y - m_last.y;
        m_x1 += dx, m_x2 += dx, m_y1 += dy, m_y2 += dy;
        m_last = { x, y };
        break;
    }
    case kOkButton:
        return true;
    default:
        return false;
    }
    return true;
}

bool AreaControl::EndDrag(int, int)
{
    m_handle = kNothing;
    return false;
}

AreaControl::Pointer AreaControl::ChooseCursor(int x, int y)
{
    // HitTest overwrites the held handle and the last position, so both are saved and restored;
    // otherwise asking for the pointer shape in mid-drag would change what DragTo moves.
    const int held = m_handle;
    const Point last = m_last;
    HitTest(x, y);
    const int code = m_handle;
    m_handle = held;
    m_last = last;
    switch (code) {
    case 0:
    case 3:
        return Pointer::SizeNwSe;
    case 1:
    case 2:
        return Pointer::SizeNeSw;
    case 4:
    case 5:
        return Pointer::SizeNs;
    case 6:
    case 7:
        return Pointer::SizeWe;
    case kMove:
        return Pointer::Move;
    case kOkButton:
        return Pointer::Hand;
    default:
        return Pointer::Cross;
    }
}

} // namespace kv

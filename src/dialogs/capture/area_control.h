// AreaControl: the area drawn on the frozen screen, with eight handles that
// drag its sides and corners. It keeps two corners in any order; the area
// shown is their normalised rectangle. A handle drives the stored
// coordinates on its side, so dragging a handle across the opposite side
// turns the area inside out without swapping the corners. Screen pixels;
// GUI-free, the overlay window draws it.
#pragma once

#include "platform/geom.h"

#include <array>
#include <span>

namespace kv {

// The rectangle the overlay covers: every screen of the desktop (their
// bounding box, screen pixels); empty without screens.
Rect OverlayRectOf(std::span<const Rect> screens);

class AreaControl {
public:
    // What a press grabs: 0-3 corners (x1y1, x2y1, x1y2, x2y2), 4 and 5 the
    // y1 and y2 sides, 6 and 7 the x1 and x2 sides, 8 nothing, 9 the whole
    // area, 10 the OK button's place.
    enum Handle : int { kNothing = 8, kMove = 9, kOkButton = 10 };
    enum class Pointer { Cross, SizeNwSe, SizeNeSw, SizeNs, SizeWe, Move, Hand };

    static constexpr int kHandleSize = 6;
    static constexpr int kOkWidth = 64;
    static constexpr int kOkHeight = 32;

    void SetArea(int x1, int y1, int x2, int y2);
    // The corners as stored: x1, y1, x2, y2.
    std::array<int, 4> GetArea() const { return { m_x1, m_y1, m_x2, m_y2 }; }
    Rect normalized() const;

    // True when (x, y) lies on a handle (the handle is then held); over the
    // OK button's place the code is 10, elsewhere 8, and the result false.
    bool HitTest(int x, int y);
    // Moves what is held to (x, y); false when nothing is held.
    bool DragTo(int x, int y);
    // Lets go of the handle; false.
    bool EndDrag(int x, int y);
    // The pointer shape over (x, y), without changing what is held.
    Pointer ChooseCursor(int x, int y);
    int handle() const { return m_handle; }

    // Where the OK button stands: 64 × 32, centred on the area.
    static Rect OkButtonRect(const Rect& area);
    // The eight handle squares in drawing order.
    static std::array<Rect, 8> HandleRects(const Rect& area);

private:
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    int m_handle = kNothing;
    Point m_last;
};

} // namespace kv

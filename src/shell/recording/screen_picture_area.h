// Where an area drawn over the picture of a Wayland desktop's screen lies in
// that picture. The desktop's portal casts one monitor: its picture has the
// monitor's pixels (more of them than the monitor has logical pixels on a
// scaled desktop), and the monitor lies somewhere on a desktop that may hold
// others. The area tool covers the whole desktop in its logical pixels and
// shows the monitor's picture where the monitor lies; an area drawn there is
// recorded in the picture's own pixels, each axis at its own scale.
#pragma once

#include "platform/geom.h"

#include <span>

namespace kv {

// The cast monitor: where it lies on the desktop, in the desktop's logical
// pixels, and its picture's size in the picture's pixels.
struct ScreenPicturePlace {
    Rect monitor;
    Size pixels;
};

// The place of a picture of `pixels` whose monitor the portal reported at
// `position` with `size`: the screen of the desktop (one of `screens`, in
// logical pixels) that lies exactly there. Where none does (a size not
// reported, or one in the monitor's own pixels rather than the desktop's,
// as sway's portal says it) the picture covers the whole `desktop`.
ScreenPicturePlace ScreenPicturePlaceOf(
    Point position, Size size, Size pixels, const Rect& desktop, std::span<const Rect> screens);

// An area drawn in the desktop's logical pixels as the picture's pixels:
// the smallest rectangle of them that covers it, within the picture (an
// area off the monitor is empty there).
Rect AreaInScreenPicture(const Rect& area, const ScreenPicturePlace& place);

// A picture of the whole `desktop` at the scale of the monitor's picture:
// its size, and where the monitor's picture goes in it, unscaled.
struct DesktopPictureLayout {
    Size size;
    Rect monitor;
};
DesktopPictureLayout LayOutDesktopPicture(const ScreenPicturePlace& place, const Rect& desktop);

} // namespace kv

/*
 * Converts from a desktop's logical pixels to those of one monitor's picture. ScreenPicturePlaceOf
 * settles which rectangle the picture covers, and the other two functions take their scale on each
 * axis from that place. AreaInScreenPicture maps a drawn area into the picture, while
 * LayOutDesktopPicture scales the desktop around it.
 */
#include "shell/recording/screen_picture_area.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The picture's pixels per logical pixel, along one axis.
double axisScale(int32_t pixels, int32_t logical)
{
    // A missing size gives scale 1 rather than a division by zero.
    return pixels > 0 && logical > 0 ? double(pixels) / logical : 1.0;
}

} // namespace

ScreenPicturePlace ScreenPicturePlaceOf(
    Point position, Size size, Size pixels, const Rect& desktop, std::span<const Rect> screens)
{
    const Rect reported = Rect::fromSize(position.x, position.y, size.cx, size.cy);
    if (!reported.isEmpty() && std::find(screens.begin(), screens.end(), reported) != screens.end())
        return { reported, pixels };
    return { desktop, pixels };
}

Rect AreaInScreenPicture(const Rect& area, const ScreenPicturePlace& place)
{
    const double sx = axisScale(place.pixels.cx, place.monitor.width());
    const double sy = axisScale(place.pixels.cy, place.monitor.height());
    // Rounded before the floor and the ceiling: 1.5 × 2 is 3, not 2.9999.
    auto down = [](double v) { return int32_t(std::floor(v + 1e-9)); };
    auto up = [](double v) { return int32_t(std::ceil(v - 1e-9)); };
    // std::clamp needs an upper bound not below the lower, hence the max with 0.
    auto clampX = [&](int32_t v) { return std::clamp(v, 0, std::max(place.pixels.cx, 0)); };
    auto clampY = [&](int32_t v) { return std::clamp(v, 0, std::max(place.pixels.cy, 0)); };
    // At scale 1.5 with the monitor's left at 1920, edges 1921 and 1931 become 1.5 and 16.5, so 1
    // and 17.
    const Rect in { clampX(down((area.left - place.monitor.left) * sx)),
        clampY(down((area.top - place.monitor.top) * sy)), clampX(up((area.right - place.monitor.left) * sx)),
        clampY(up((area.bottom - place.monitor.top) * sy)) };
    // Off the monitor both edges of an axis clamp to the same bound.
    if (in.right <= in.left || in.bottom <= in.top)
        return {};
    return in;
}

DesktopPictureLayout LayOutDesktopPicture(const ScreenPicturePlace& place, const Rect& desktop)
{
    const double sx = axisScale(place.pixels.cx, place.monitor.width());
    const double sy = axisScale(place.pixels.cy, place.monitor.height());
    DesktopPictureLayout layout;
    // A 1280-wide monitor with a 1920-wide picture on a 2560-wide desktop gives scale 1.5 and
    // width 3840.
    layout.size = { int32_t(std::lround(desktop.width() * sx)), int32_t(std::lround(desktop.height() * sy)) };
    const int32_t left = int32_t(std::lround((place.monitor.left - desktop.left) * sx));
    const int32_t top = int32_t(std::lround((place.monitor.top - desktop.top) * sy));
    layout.monitor = Rect::fromSize(left, top, place.pixels.cx, place.pixels.cy);
    return layout;
}

} // namespace kv

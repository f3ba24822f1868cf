#include "shell/recording/recording_window_place.h"

#include <algorithm>
#include <optional>

namespace kv {

namespace {

// A place for a window of `size` on `screen` beside `area`, or none.
std::optional<Rect> besideArea(const Rect& screen, const Rect& area, Size size, int gap)
{
    const Rect inner = screen.inflated(-gap);
    if (size.cx > inner.width() || size.cy > inner.height())
        return std::nullopt;
    if (!screen.intersects(area)) // a screen of its own: its corner
        return Rect::fromSize(inner.right - size.cx, inner.bottom - size.cy, size.cx, size.cy);
    auto clampX = [&](int x) { return std::clamp(x, inner.left, inner.right - size.cx); };
    auto clampY = [&](int y) { return std::clamp(y, inner.top, inner.bottom - size.cy); };
    const Rect candidates[] = {
        Rect::fromSize(clampX(area.left), area.bottom + gap, size.cx, size.cy), // below
        Rect::fromSize(clampX(area.left), area.top - gap - size.cy, size.cx, size.cy), // above
        Rect::fromSize(area.right + gap, clampY(area.top), size.cx, size.cy), // right
        Rect::fromSize(area.left - gap - size.cx, clampY(area.top), size.cx, size.cy), // left
    };
    const Rect kept = area.inflated(gap);
    for (const Rect& r : candidates)
        if (inner.contains(r) && !r.intersects(kept))
            return r;
    return std::nullopt;
}

} // namespace

RecordingWindowPlace PlaceRecordingWindow(
    const std::vector<Rect>& screens, const Rect& area, Size full, Size compact, int gap)
{
    for (const auto& [size, isCompact] : { std::pair { full, false }, std::pair { compact, true } })
        for (const Rect& screen : screens)
            if (std::optional<Rect> r = besideArea(screen, area, size, gap))
                return { *r, isCompact, false };
    // No room anywhere: the corner of the screen that holds most of the area.
    Rect screen = screens.empty() ? area : screens.front();
    int most = -1;
    for (const Rect& s : screens) {
        const Rect common = s.intersected(area);
        const int shared = common.width() * common.height();
        if (shared > most) {
            most = shared;
            screen = s;
        }
    }
    const Rect inner = screen.inflated(-gap);
    return { Rect::fromSize(inner.right - compact.cx, inner.bottom - compact.cy, compact.cx, compact.cy),
        true, screen.intersects(area) };
}

} // namespace kv

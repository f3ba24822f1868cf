#include "shell/recording/recording_window_place.h"

#include <algorithm>
#include <cstdint>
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

int64_t sharedPixels(const Rect& screen, const Rect& area)
{
    const Rect common = screen.intersected(area);
    return common.isEmpty() ? 0 : int64_t(common.width()) * common.height();
}

} // namespace

RecordingWindowPlace PlaceRecordingWindow(
    const std::vector<Rect>& screens, const Rect& area, Size full, Size compact, int gap)
{
    // The screens that hold most of the area first, so that the window goes
    // beside it before it goes to the corner of a screen of its own; the
    // primary first among equals.
    std::vector<Rect> byShare = screens;
    std::stable_sort(byShare.begin(), byShare.end(),
        [&area](const Rect& a, const Rect& b) { return sharedPixels(a, area) > sharedPixels(b, area); });
    for (const auto& [size, isCompact] : { std::pair { full, false }, std::pair { compact, true } })
        for (const Rect& screen : byShare)
            if (std::optional<Rect> r = besideArea(screen, area, size, gap))
                return { *r, isCompact, false };
    // No room anywhere: the corner of the screen that holds most of the area.
    const Rect screen = byShare.empty() ? area : byShare.front();
    const Rect inner = screen.inflated(-gap);
    return { Rect::fromSize(inner.right - compact.cx, inner.bottom - compact.cy, compact.cx, compact.cy),
        true, screen.intersects(area) };
}

} // namespace kv

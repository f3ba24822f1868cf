// The time scale that the timeline's flag strip and object rows share: 12
// pixels for each 100 ms, a name column on the left (at least 152 pixels) and
// an origin, the time at the left end of the ruler. Times are ms from the
// movie's start; x values are client pixels of the strip or the rows.
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

constexpr int kTimelinePixelsPerStep = 12; // pixels for each 100 ms
constexpr int kTimelineMinNameWidth = 152;
constexpr int kTimelineStripHeight = 24;
constexpr int kTimelineRowHeight = 22;
// The flag strip's menu button takes this much at the right end.
constexpr int kTimelineMenuButtonWidth = 16;

// t rounded toward zero to a multiple of 100; 0 when negative.
int32_t TimelineStep(int64_t t);

struct TimelineScale {
    int32_t origin = 0; // ms from the movie's start, multiple of 100, at least 0
    int nameWidth = kTimelineMinNameWidth;

    // The x of a time: trunc((t − origin) / 100 × 12 + nameWidth + 6).
    int XOf(int64_t t) const;
    // The left edge of the cell of a time (the position handle): the same
    // without the 6-pixel offset.
    int CellLeftOf(int64_t t) const;
    // The time a press at x picks: the 100-ms step of
    // (x − nameWidth − 6) × 100 / 12 + origin, 0 when negative.
    int32_t PressTimeAt(int x) const;
    // The time a drag of the position handle or the range end at x gives,
    // before rounding: (x − nameWidth) × 100 / 12 + origin (integer division).
    int32_t DragTimeAt(int x) const;
};

// The name column width a drag of its edge to x gives: at least 152, then at
// most clientRight − 100.
int ClampNameWidth(int x, int clientRight);

// Paging of the ruler when the play position moves. rightLimit is the strip's
// right edge less a scroll bar's width. SetPosition pages when
// x + 32 > rightLimit (the origin becomes the position) or x <= nameWidth
// (the position ends at the right end); a range being dragged pages at
// x >= rightLimit instead of x + 32 > rightLimit, and only outside
// nameWidth < x < rightLimit. Gives true and the new origin (not yet clamped
// to 0) when the ruler pages.
bool PagePosition(
    const TimelineScale& scale, int32_t position, int rightLimit, bool followingRange, int32_t& newOrigin);

// The greatest origin for a recording of `length` ms: the one that puts the
// recording's last 100-ms step where the ruler stops paging (32 pixels
// before rightLimit); 0 when the whole recording fits on the ruler. The
// ruler and the rows never scroll further, so the view never runs past the
// recording's end.
int32_t MaxTimelineOrigin(const TimelineScale& scale, int64_t length, int rightLimit);

// One tick of the ruler: every 12 pixels from the name column to 16 pixels
// before the right edge; a whole second every tenth tick, labelled "%d s".
struct RulerTick {
    int x = 0;
    bool second = false;
    int32_t seconds = 0; // the label's number, for whole seconds
};
std::vector<RulerTick> RulerTicks(const TimelineScale& scale, int clientRight);

} // namespace kv

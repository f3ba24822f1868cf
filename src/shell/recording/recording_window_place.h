// Where the recording window goes: outside the recorded area, so that it is
// not recorded itself, when some screen has room for it; otherwise as a
// small strip in the bottom-right corner of the screen the area covers (the
// user must always see a way to stop). Screen pixels; plain values.
#pragma once

#include "platform/geom.h"

#include <vector>

namespace kv {

struct RecordingWindowPlace {
    Rect rect; // where the window goes, its size as chosen
    bool compact = false; // the small strip: time and buttons only
    bool insideArea = false; // no room outside: the window will be recorded
};

// screens: the usable rectangles of the screens, the primary first; area:
// the recorded rectangle; full and compact: the window's two sizes. The
// window keeps `gap` pixels from the area and the screen edges. Tried in
// turn: the full window below, above, right of and left of the area on each
// screen that holds some of it, most first; in the corner of a screen that
// holds none; then the same with the compact strip; then the strip in the
// corner of the screen that holds most of the area.
RecordingWindowPlace PlaceRecordingWindow(
    const std::vector<Rect>& screens, const Rect& area, Size full, Size compact, int gap = 8);

} // namespace kv

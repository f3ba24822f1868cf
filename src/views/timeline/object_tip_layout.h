// Where an object tip shows and how its picture is laid out, without a
// window: the tip's top-left corner is at the pointer, moved back so that the
// whole tip stays on the screen; the object is drawn with its top-left at
// (10, 10) of a picture as large as its bounds, with a 24-pixel band for the
// texts below. Screen pixels. Any thread.
#pragma once

#include "platform/geom.h"

#include <cstdint>

namespace kv {

class Shap;

constexpr int kObjectTipDelayMs = 800;
constexpr int kObjectTipTextBand = 24;

// True when the object is not on screen at the time (absolute ms): it starts
// after it or ends before it. Only such objects get a tip.
bool ObjectOffScreenAt(const Shap& object, int64_t now);

// The tip's rectangle for an object whose picture is w × h (bounds at zoom
// 100 %, the text band included), asked for at (x, y) on a screen of the
// given size.
Rect PlaceObjectTip(Point at, Size tip, Size screen);

// The drawing origin that puts the object's top-left at (10, 10); a note
// takes its pointer tip into account, a group lands at (2, 2).
Point ObjectTipOrigin(const Shap& object);

} // namespace kv

// Where the press of an insert tool puts the pending object's corners and
// how the drag that follows sizes it, by tool mode and, for buttons, by face
// kind. Points are object pixels. Pictures and picture buttons take their
// picture's size; a button of a built-in style takes its style picture's
// height and the drag's width.
#pragma once

#include "platform/geom.h"

#include <cstdint>

namespace kv {

class Shap;

// The press at q.
void PlaceNewObject(Shap& object, int tool, Point q);
// The pointer at q while the button is held.
void SizeNewObject(Shap& object, int tool, Point q);
// The release. A note placed with a click, or with a drag too short to hold
// a line of text, gets a box of the default size from where the press was
// (along each side that came out too short), so that its text shows.
void FinishNewObject(Shap& object, int tool);

// A note's box when the press alone placed it (object pixels).
inline constexpr int32_t kClickedNoteWidth = 200;
inline constexpr int32_t kClickedNoteHeight = 100;

// The move that brings `extent` wholly onto `frame`, along each axis where it
// fits; where it is wider (taller) than the frame, its left (top) edge goes
// to the frame's. Nothing moves for an extent already on the frame or an
// empty one.
Point ShiftOntoFrame(const Rect& extent, const Rect& frame);

} // namespace kv

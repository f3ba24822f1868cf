// Where the press of an insert tool puts the pending object's corners and
// how the drag that follows sizes it, by tool mode and, for buttons, by face
// kind. Points are object pixels. Pictures and picture buttons take their
// picture's size; a button of a built-in style takes its style picture's
// height and the drag's width.
#pragma once

#include "platform/geom.h"

namespace kv {

class Shap;

// The press at q.
void PlaceNewObject(Shap& object, int tool, Point q);
// The pointer at q while the button is held.
void SizeNewObject(Shap& object, int tool, Point q);

} // namespace kv

// What the plain vector kinds share when they add themselves to an SWF
// movie: their colours as shape styles and the frames they show in.
#pragma once

#include "platform/geom.h"

#include <cstdint>

namespace kv {

class HFShape;
class HFStage;
class Shap;
class glimpser;

// Twips of a model coordinate in a movie whose exported area starts at
// `origin` (movie pixels), held within ±2^29.
int32_t ShapeTwips(int32_t v, int32_t origin);

// The shape's fill and line from the object's colour values
// (0x00BBGGRR << 8 | alpha) as red, green, blue, alpha.
void SetShapeColours(HFShape& shape, uint32_t fillColour, uint32_t lineColour);

// Places the shape at `depth` and removes it again: from the movie frame of
// the object's start to one frame after the frame of its end, or, for the
// loading screen, from frame 0 to frameOffset + 3. The shape's tags belong to
// the frames afterwards; the shape object itself may go.
void PlaceShapeFor(
    const Shap& object, HFShape& shape, HFStage& stage, const glimpser* document, int depth, int frameOffset);

} // namespace kv

/*
 * Carries an object's position, colours and times over to an SWF shape: coordinates become twips,
 * packed colours become separate channels, and times become the frames that add and remove the
 * shape.
 */
#include "objects/shape_export.h"

#include "objects/shap.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"

#include <algorithm>

namespace kv {

int32_t ShapeTwips(int32_t v, int32_t origin)
{
    // Far-off coordinates of a damaged file are held where differences of
    // two coordinates still fit 32 bits.
    constexpr int64_t kLimit = int64_t(1) << 29;
    // Subtracts in 64 bits, since far-apart 32-bit values could overflow; 110 with origin 10 gives
    // 2000.
    return int32_t(std::clamp<int64_t>((int64_t(v) - origin) * 20, -kLimit, kLimit));
}

void SetShapeColours(HFShape& shape, uint32_t fillColour, uint32_t lineColour)
{
    auto channel = [](uint32_t v, int shift) { return uint8_t((v >> shift) & 0xFF); };
    shape.SetFillColor(
        channel(fillColour, 8), channel(fillColour, 16), channel(fillColour, 24), channel(fillColour, 0));
    shape.SetLineColor(
        channel(lineColour, 8), channel(lineColour, 16), channel(lineColour, 24), channel(lineColour, 0));
}

void PlaceShapeFor(
    const Shap& object, HFShape& shape, HFStage& stage, const glimpser* document, int depth, int frameOffset)
{
    shape.depth = depth;
    uint32_t placeFrame = 0, removeFrame = 0;
    if (object.scene == SCENE_LOADING) {
        // A negative offset counts as 0, so removal comes at frame 3 or later.
        removeFrame = uint32_t(std::max(frameOffset, 0) + 3);
    } else {
        placeFrame = uint32_t(Shap::MovieFrameOf(object.startTime, document, frameOffset));
        // The extra frame keeps the shape visible through its end frame.
        removeFrame = uint32_t(Shap::MovieFrameOf(object.endTime, document, frameOffset)) + 1;
    }
    stage.GetFrame(placeFrame).AddObject(shape);
    stage.GetFrame(removeFrame).RemoveObject(shape);
}

} // namespace kv

/*
 * Places a character defined elsewhere: the constructor stores its id and marks the object
 * defined, so AddToFrame writes a placement and no definition.
 */
#include "swf/hf/hf_placed_copy.h"

namespace kv {

HFPlacedCopy::HFPlacedCopy(uint16_t id, int32_t dx, int32_t dy)
    : m_dx(dx)
    , m_dy(dy)
{
    characterId = id;
    defined = true;
}

void HFPlacedCopy::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    if (!defineOnly)
        Place(frame, stage);
}

std::optional<SWFMatrix> HFPlacedCopy::GetMatrix() const
{
    return SWFMatrix(false, 0, 0, false, 0, 0, m_dx, m_dy);
}

} // namespace kv

// HFPlacedCopy: one more placement of a character that another object
// defined, moved by a translation: a picture that appears again in a movie
// is defined once and placed as often as it shows. The defining object must
// be added to a frame first (in this frame or an earlier one).
#pragma once

#include "swf/hf/hf_object.h"

#include <cstdint>

namespace kv {

class HFPlacedCopy : public HFObject {
public:
    // dx, dy: twips from where the definition lies.
    HFPlacedCopy(uint16_t characterId, int32_t dx, int32_t dy);

    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;
    bool HasMatrix() const override { return m_dx != 0 || m_dy != 0; }
    std::optional<SWFMatrix> GetMatrix() const override;

private:
    int32_t m_dx;
    int32_t m_dy;
};

} // namespace kv

// HFCommand: the high-level object that pastes a play bar into a stage frame
// (the export adds it to frame 0). It places nothing of its own: the bar's
// body brings its definitions, placements and three frames, which the
// FNull3ShowFrame tags count.
#pragma once

#include "swf/hf/hf_object.h"

#include <cstdint>
#include <vector>

namespace kv {

class HFCommand : public HFObject {
public:
    // width and height: the canvas in pixels; body: the bar's checked body
    // (LoadPlaybarBody).
    HFCommand(int style, int width, int height, std::vector<uint8_t> body);
    // Appends one FCommand (which reserves the bar's 256 ids) and three
    // FNull3ShowFrame tags. A second call appends nothing.
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

private:
    int m_style;
    int m_width;
    int m_height;
    std::vector<uint8_t> m_body;
};

} // namespace kv

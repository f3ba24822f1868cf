/*
 * Pastes a play bar into a frame: one FCommand tag is given the body, then one FNull3ShowFrame
 * follows for each of the bar's own frames.
 */
#include "swf/hf/hf_command.h"

#include "swf/hf/hf_stage.h"
#include "swf/swf_playbar_frames.h"
#include "swf/swf_playbar_tags.h"

#include <memory>

namespace kv {

HFCommand::HFCommand(int style, int width, int height, std::vector<uint8_t> body)
    : m_style(style)
    , m_width(width)
    , m_height(height)
    , m_body(std::move(body))
{
}

void HFCommand::AddToFrame(HFStageFrame& frame, HFStage&)
{
    // The body is handed over on the first call, so a repeat must stop here.
    if (defined)
        return;
    frame.AddTag(std::make_unique<FCommand>(m_width, m_height, m_style, std::move(m_body)));
    for (uint32_t i = 0; i < kPlaybarOwnFrames; ++i)
        frame.AddTag(std::make_unique<FNull3ShowFrame>());
    defined = true;
}

} // namespace kv

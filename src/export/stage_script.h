// The stage script of an exported movie's first frame, made from the project
// (see swf/hf/hf_stage_script.h for what the script sets).
#pragma once

#include "swf/hf/hf_stage_script.h"

#include <cstdint>

namespace kv {

class glimpser;

// The script for the project: its canvas size, loading percentage, and the
// frames of its stop flags in time order (StopFrameNumber with the project's
// start time). speed: the factor the export applies to times (1 / play
// speed); frameOffset: added to every stop frame (the export passes 0).
HFActionStageScript StageScriptFor(const glimpser& project, double speed, int32_t frameOffset);

} // namespace kv

// HFActionStageScript: the script of an exported movie's first frame. It
// sets variables of the root timeline that the play bar and the movie's own
// scripts read:
//   width, height  the canvas size in pixels;
//   loaded         the percentage of the movie to load before it plays;
//   islarg         0 (the large-movie split sets it to 1 after this);
//   _stag          only when there are stop flags: an array of their frames
//                  counted from 1 over the recording's frames, in time order
//                  (StopFrameNumber; no play-bar offset).
// The export makes it from the project (export/stage_script.h).
#pragma once

#include "swf/hf/hf_action.h"

#include <cstdint>
#include <vector>

namespace kv {

// The frame of a stop flag at time t as _stag holds it: one after its movie
// frame (TimeToFrame with time scale `speed`), counted from 1. A time before
// the start counts as the start (the first frame); offset is not below 0.
int32_t StopFrameNumber(uint32_t time, uint32_t start, double speed, int32_t offset);

class HFActionStageScript : public HFAction {
public:
    // width, height: the canvas in pixels; loaded: the loading percentage;
    // stopFrames: the stop flags' frames (StopFrameNumber) in time order.
    HFActionStageScript(int32_t width, int32_t height, int32_t loaded, std::vector<int32_t> stopFrames);
    // Does nothing: the stage script belongs in frame scripts only.
    void AddToList(ButtonCondAction& condition) override;
    void AddToDoAction(FCTDoAction& doAction) override;

private:
    int32_t m_width;
    int32_t m_height;
    int32_t m_loaded;
    std::vector<int32_t> m_stopFrames; // in time order
};

} // namespace kv

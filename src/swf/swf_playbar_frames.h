// Frame numbering of a movie that carries a play bar: the one place where
// the offsets between the recording's frames, the stage's frames, the file's
// frames and the frames of a split movie are fixed.
//
// Layout of a movie with a play bar (frames counted from 0):
//   file frames 0, 1, 2   the bar's own three frames (its pasted body ends
//                         each with a ShowFrame);
//   file frame 3          the end of stage frame 0 (background, stage script,
//                         bar definitions);
//   file frame 3 + s      stage frame s; the recording's frame v is stage
//                         frame v + 1, so file frame v + 4.
// Without a bar the recording's frame v is stage frame v and file frame v.
//
// A split movie (see SWFMovie::SplitIntoClips) keeps the bar's frames in the
// main timeline after the first frame: its first clip stands in main frame
// 4 with a bar (1 without), and the clips together hold the stage frames in
// order, so a go-to target t of the unsplit movie names stage frame
// t - 3 with a bar (t without).
//
// The stage script's "_stag" holds the stop frames counted from 1 over the
// recording's frames (no bar offset): the bar adds kPlaybarFramesBefore to
// reach the player's _currentframe.
#pragma once

#include <algorithm>
#include <cstdint>

namespace kv {

// ShowFrame records inside a bar's pasted body.
constexpr uint32_t kPlaybarOwnFrames = 3;
// File frames before the recording's first frame when a bar is present: the
// bar's own frames and the end of stage frame 0.
constexpr uint32_t kPlaybarFramesBefore = kPlaybarOwnFrames + 1;
// Depths below this belong to the bar.
constexpr int32_t kPlaybarFirstFreeDepth = 64;
// Character ids the bar's body may use: 1 to kPlaybarReservedIds.
constexpr uint32_t kPlaybarReservedIds = 256;

// The stage frame of the recording's first frame (TimeToFrame's offset).
constexpr uint32_t StageFrameOffset(bool withBar)
{
    return withBar ? 1 : 0;
}

// The frame offset the large-movie split is given (HFStage::SetSplitOptions):
// the main-timeline frame of its first clip when there is a bar.
constexpr uint32_t SplitFrameOffset(bool withBar)
{
    return withBar ? kPlaybarFramesBefore : 0;
}

// The ActionGotoFrame target (file frame from 0) that shows the recording's
// frame `frame` (from 0; a timeline Goto Frame's value). Targets past the
// 16-bit field stay at its last frame.
constexpr uint16_t GotoFrameTarget(int64_t frame, bool withBar)
{
    const int64_t target = std::max<int64_t>(frame, 0) + (withBar ? kPlaybarFramesBefore : 0);
    return uint16_t(std::min<int64_t>(target, 0xFFFF));
}

// The stage frame that go-to target `target` of the unsplit movie shows, for
// a movie split with frame offset `splitOffset` (SplitFrameOffset). Targets
// inside the bar's own frames give stage frame 0.
constexpr uint32_t StageFrameOfGotoTarget(uint32_t target, uint32_t splitOffset)
{
    const uint32_t before = splitOffset != 0 ? splitOffset - 1 : 0;
    return target > before ? target - before : 0;
}

} // namespace kv

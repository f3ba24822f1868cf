// The movie frame of a project time: the one conversion every exported piece
// (recorded frames, stop flags, timeline actions, objects, pointer samples)
// uses, so that what happens at the same time lands in the same frame.
//
// Exported movies run ten frames a second of project time multiplied by the
// time scale (1 / play speed). Times are milliseconds.
#pragma once

#include <cstdint>

namespace kv {

// The time scale of a play speed: 1 / play speed; 1 for a speed that is not
// positive.
double TimeScaleOf(double playSpeed);

// The largest frame TimeToFrame gives; one more still fits in an int32_t.
inline constexpr uint32_t kLastMovieFrame = 0x7FFFFFFE;

// frameOffset + trunc((time - start) × timeScale / 100). A time before the
// start counts as the start; a frame past kLastMovieFrame (or a time scale
// that is not a number) gives kLastMovieFrame, which no movie holds, and a
// negative time scale gives no frame below 0.
uint32_t TimeToFrame(uint32_t time, uint32_t start, double timeScale, uint32_t frameOffset);

} // namespace kv

// The values the "Moving to a frame" dialog computes for its choices: start
// (ms from the movie's start) and duration (ms) of the selected objects.
// Plain functions; any thread.
#pragma once

#include <cstdint>

namespace kv {

// "To the end": the objects end with the movie; never a negative start.
int32_t StartAtTheEnd(int32_t movieLength, int32_t duration);
// "Over all frames": from the start to the movie's end, at least 100 ms.
int32_t DurationOverAllFrames(int32_t movieLength, int32_t start);
// A label picked for the duration: its distance from the start, whichever
// side it lies on.
int32_t DurationToLabel(int32_t labelTime, int32_t start);

} // namespace kv

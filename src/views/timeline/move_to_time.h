// The values the "Moving to a frame" dialog computes for its choices: start
// (ms from the movie's start) and duration (ms) of the selected objects.
// Plain functions; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class glimpser;
class Shap;

// The project file keeps object times on a 100 ms grid, so what the dialog
// gives is taken down to it: a start to a multiple of 100 (0 when negative),
// a duration likewise but never below 100 ms. Times are ms from the movie's
// start, whose own rounding in the file keeps them.
int32_t StartOnTimeGrid(int64_t start);
int32_t DurationOnTimeGrid(int64_t duration);

// "Moving to a frame" applied, as one undo step: each object starts `start`
// ms after the movie's start and lasts `duration` ms, both taken onto the
// time grid above; a start past the movie's end puts the objects at its end.
// Returns the start used (ms from the movie's start).
int32_t MoveObjectsToTime(
    glimpser& document, const std::vector<Shap*>& objects, int64_t start, int64_t duration);

// "To the end": the objects end with the movie; never a negative start.
int32_t StartAtTheEnd(int32_t movieLength, int32_t duration);
// "Over all frames": from the start to the movie's end, at least 100 ms.
int32_t DurationOverAllFrames(int32_t movieLength, int32_t start);
// A label picked for the duration: its distance from the start, whichever
// side it lies on.
int32_t DurationToLabel(int32_t labelTime, int32_t start);

} // namespace kv

// What of a document besides its objects the objects' undo steps cover: each
// recorded frame's time and whether it is switched off, each pointer
// sample's time and the stop flags. Frame switches, frame and sample drags
// and stop-flag edits change only these numbers, so a step keeps them as a
// small record: the stretch of numbers that differs before and after. A
// frame's blocks are not among them: Compress Movie packs them anew without
// a step, and the steps taken before still fit.
//
// GUI thread only, while no recording adds frames or samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class glimpser;

// The numbers in one row: per frame its time and 1 when it is off, else 0;
// per sample its time; the stop flags; then the three counts.
using TimelineSnapshot = std::vector<uint32_t>;

TimelineSnapshot TakeTimelineSnapshot(const glimpser& document);

// The stretch in which two snapshots differ: the numbers before it and after
// it are the same in both.
struct TimelineChange {
    size_t at = 0;
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
};

// Where `after` differs from `before`; equal snapshots give an empty change
// (both stretches empty).
TimelineChange DiffTimelines(const TimelineSnapshot& before, const TimelineSnapshot& after);

// Puts one side of the change back into the document (`undo`: the before
// side) when the document holds the other side there and the same frames and
// samples; false and nothing changed otherwise (a later command replaced the
// recording's frames).
bool ApplyTimelineChange(glimpser& document, const TimelineChange& change, bool undo);
// Whether ApplyTimelineChange would put that side back; an empty change
// always fits.
bool TimelineChangeFits(const glimpser& document, const TimelineChange& change, bool undo);

} // namespace kv

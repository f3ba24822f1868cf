// The steps of the zoom and flag commands: plain functions. Any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// The next zoom step in and out, in per cent: 25 → 50, 100 → 200, 200 → 400,
// 400 stays, any other zoom → 100; out: 50 → 25, 75 → 50, 100 → 50,
// 400 → 200, 25 stays, any other zoom → 100.
int ZoomStepIn(int zoom);
int ZoomStepOut(int zoom);

// The times a flag step may stop at, all absolute ms in ascending order.
struct FlagTimes {
    std::vector<uint32_t> stopFlags;
    std::vector<uint32_t> actions; // actions and frame labels
    int64_t start = 0; // the project's start time
    int64_t end = 0; // the project's end time
};

// The play position (ms from the movie's start) after Next flag: the nearer
// of the first stop flag and the first action or label after the position,
// each the project's end when there is none.
int64_t NextFlagPosition(const FlagTimes& times, int64_t position);
// After Previous flag: the later of the last stop flag and the last action or
// label before the position, each the project's start when there is none.
int64_t PrevFlagPosition(const FlagTimes& times, int64_t position);

} // namespace kv

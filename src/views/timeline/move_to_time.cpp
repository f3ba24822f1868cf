#include "views/timeline/move_to_time.h"

#include <cstdlib>

namespace kv {

int32_t StartAtTheEnd(int32_t movieLength, int32_t duration)
{
    const int64_t start = int64_t(movieLength) - duration;
    return start < 0 ? 0 : int32_t(start);
}

int32_t DurationOverAllFrames(int32_t movieLength, int32_t start)
{
    const int64_t duration = int64_t(movieLength) - start;
    return duration > 99 ? int32_t(duration) : 100;
}

int32_t DurationToLabel(int32_t labelTime, int32_t start)
{
    return int32_t(std::llabs(int64_t(labelTime) - start));
}

} // namespace kv

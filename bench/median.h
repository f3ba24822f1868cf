// The median of a benchmark's measured values.
#pragma once

#include <algorithm>
#include <vector>

namespace kvbench {

// The middle value (of an even count, the mean of the two in the middle);
// ifEmpty when there is none.
inline double median(std::vector<double> v, double ifEmpty = 0)
{
    if (v.empty())
        return ifEmpty;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace kvbench

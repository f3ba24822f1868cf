#include "views/ruler_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv {

int RulerStep(int zoom)
{
    zoom = std::clamp(zoom, 1, 999);
    for (int decade = 10;; decade *= 10)
        for (int step : { decade, 2 * decade, 5 * decade })
            if (int64_t(step) * zoom >= int64_t(kMinLabelSpacing) * 100)
                return step;
}

std::vector<RulerMark> RulerMarks(int origin, int length, int zoom)
{
    zoom = std::clamp(zoom, 1, 999);
    const int step = RulerStep(zoom);
    const int tick = step / 10;
    // The device position of a movie pixel, rounded to the nearest pixel.
    auto at = [&](int64_t value) { return int(std::floor(double(value) * zoom / 100.0 + 0.5)) - origin; };
    // The movie pixels at both ends, widened to whole steps.
    const auto first = int64_t(std::floor(double(origin) * 100 / zoom / step) - 1) * step;
    const auto last = int64_t(std::floor(double(origin + length) * 100 / zoom / step) + 1) * step;
    std::vector<RulerMark> marks;
    for (int64_t value = first; value <= last; value += tick) {
        const int64_t within = ((value % step) + step) % step;
        marks.push_back({ at(value), int(value), within == 0, within == step / 2 });
    }
    return marks;
}

} // namespace kv

#include "export/avi/avi_frame_plan.h"

#include <cmath>

namespace kv {

Rect FitRectKeepAspect(const Rect& box, const Rect& source)
{
    if (source.width() <= 0 || source.height() <= 0)
        return box;
    const double a = double(source.width()) / double(source.height());
    const int32_t bw = box.width(), bh = box.height();
    if (double(bw) < a * double(bh)) {
        const int32_t h = int32_t(std::trunc(double(bw) / a));
        const int32_t top = box.top + (bh - h) / 2;
        return { box.left, top, box.right, top + h };
    }
    const int32_t w = int32_t(std::trunc(a * double(bh)));
    const int32_t left = box.left + (bw - w) / 2;
    return { left, box.top, left + w, box.bottom };
}

Size FittedAviSize(Size capture, const CompressorItem& c)
{
    if (c.max_width <= 0 || c.max_height <= 0 || capture.cx <= 0 || capture.cy <= 0)
        return {};
    Size s = capture;
    if (c.max_width < s.cx || c.max_height < s.cy) {
        const Rect fitted = FitRectKeepAspect({ 0, 0, c.max_width, c.max_height }, { 0, 0, s.cx, s.cy });
        s = fitted.size();
    }
    // Cinepak works on 4 × 4 cells whatever it answers to odd sizes.
    const bool cells = c.encoder == "cinepak";
    if (c.refuses_odd_width || cells)
        s.cx -= s.cx % 4;
    if (c.refuses_odd_height || cells)
        s.cy -= s.cy % 4;
    if (s.cx <= 0 || s.cy <= 0)
        return {};
    return s;
}

std::vector<AviFrameStep> AviFrameLoop(const std::vector<uint32_t>& times, uint32_t start)
{
    std::vector<AviFrameStep> steps;
    if (times.empty())
        return steps;
    steps.push_back({ times[0], 1 });
    // Wider than the times, so that a step past the clock's end stops.
    uint64_t t = uint64_t(start) + 100;
    while (t <= times[0]) {
        steps.push_back({ uint32_t(t), 1 });
        t += 100;
    }
    for (size_t r = 1; r < times.size(); ++r) {
        while (t <= times[r]) {
            steps.push_back({ uint32_t(t), r });
            t += 100;
        }
        if (r + 1 == times.size())
            steps.push_back({ uint32_t(t), r + 1 });
    }
    return steps;
}

} // namespace kv

/*
 * Plans the video by arithmetic alone. FittedAviSize finds the size of the video and AviSourceSize
 * turns it back into capture pixels; both scale through FitRectKeepAspect, so they agree.
 * AviFrameLoop lays out the frame times separately from the sizes.
 */
#include "export/avi/avi_frame_plan.h"

#include <algorithm>
#include <cmath>

namespace kv {

Rect FitRectKeepAspect(const Rect& box, const Rect& source)
{
    // An empty source has no aspect ratio, and a height of 0 would divide by zero below.
    if (source.width() <= 0 || source.height() <= 0)
        return box;
    const double a = double(source.width()) / double(source.height());
    const int32_t bw = box.width(), bh = box.height();
    // The box is too narrow for the shape, so the width is filled and the height follows: 2000 ×
    // 1000 in 1280 × 1024 has ratio 2, giving a height of 640 and a top of 192.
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
    // A width of 1366 becomes 1364; a side under 4 becomes 0 and ends in the empty size below.
    if (c.refuses_odd_width || cells)
        s.cx -= s.cx % 4;
    if (c.refuses_odd_height || cells)
        s.cy -= s.cy % 4;
    if (s.cx <= 0 || s.cy <= 0)
        return {};
    return s;
}

Size AviSourceSize(Size capture, const CompressorItem& c)
{
    const Size video = FittedAviSize(capture, c);
    if (video.cx <= 0 || video.cy <= 0)
        return {};
    // Nothing was scaled, so the video's size is also the size of the part to copy.
    if (c.max_width >= capture.cx && c.max_height >= capture.cy)
        return video;
    // Scaled down: the rounding's cut measured in capture pixels.
    const Size fitted
        = FitRectKeepAspect({ 0, 0, c.max_width, c.max_height }, { 0, 0, capture.cx, capture.cy }).size();
    const auto part = [](int32_t v, int32_t f, int32_t whole) {
        // Adding f / 2 rounds to the nearest pixel: a side of 1532 fitted to 766 and cut to 764
        // gives 1528. The product is taken in 64 bits to avoid overflow, and f is not 0 because
        // the video, no larger than the fitted size, is not empty.
        return std::clamp(int32_t((int64_t(v) * whole + f / 2) / f), int32_t(1), whole);
    };
    return { part(video.cx, fitted.cx, capture.cx), part(video.cy, fitted.cy, capture.cy) };
}

std::vector<AviFrameStep> AviFrameLoop(const std::vector<uint32_t>& times, uint32_t start, uint32_t end)
{
    std::vector<AviFrameStep> steps;
    if (times.empty())
        return steps;
    const uint32_t length = end > start ? end - start : 0;
    // A started tenth counts as a whole one: 250 ms gives 3 frames, at 0, 100 and 200 ms; an empty
    // or reversed range gives 1.
    const uint32_t count = std::max<uint32_t>(1, length / 100 + (length % 100 ? 1 : 0));
    // Starting at 1 shows the first recorded frame even before its own time.
    size_t shown = 1;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t t = start + k * 100;
        // The count only moves forward, which is why the times must ascend: with times 0, 50 and
        // 120 and a start of 0, the steps hold 1, 2 and 3 frames.
        while (shown < times.size() && times[shown] <= t)
            ++shown;
        steps.push_back({ t, shown });
    }
    return steps;
}

} // namespace kv

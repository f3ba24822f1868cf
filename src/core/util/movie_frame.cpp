/*
 * Turns project milliseconds into movie frames: 250 ms past the start at scale 2 is 5 frames.
 */
#include "core/util/movie_frame.h"

#include <cmath>

namespace kv {

double TimeScaleOf(double playSpeed)
{
    return playSpeed > 0 ? 1.0 / playSpeed : 1.0;
}

uint32_t TimeToFrame(uint32_t time, uint32_t start, double timeScale, uint32_t frameOffset)
{
    const double elapsed = time > start ? double(time - start) : 0.0;
    const double frame = double(frameOffset) + std::trunc(elapsed * timeScale / 100.0);
    // Negated so that NaN lands here too, not at 0.
    if (!(frame < double(kLastMovieFrame)))
        return kLastMovieFrame;
    return frame > 0.0 ? uint32_t(frame) : 0;
}

} // namespace kv

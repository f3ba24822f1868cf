// How the selection tool blinks what was picked: a list of steps, each a
// wait in milliseconds followed by showing or hiding the outline. GUI-free;
// Blinker (dialogs/widgets/capture/blinker.h) plays them on timers.
#pragma once

#include <span>

namespace kv {

struct BlinkStep {
    int waitMs;
    bool shown; // the outline after the wait
};

// A picked window: framed at 100 ms, then every 200 ms the frame flips; it
// blinks twice and ends unframed.
inline constexpr BlinkStep kWindowFrameBlink[]
    = { { 100, true }, { 200, false }, { 200, true }, { 200, false } };

// A rubber band just let go (it starts shown): it flips four times, 200 ms
// apart after the first 100 ms, and is taken away 200 ms after the last flip,
// leaving the area it became.
inline constexpr BlinkStep kRubberBandBlink[]
    = { { 100, false }, { 200, true }, { 200, false }, { 200, true }, { 200, false } };

} // namespace kv

// The scale of the project window's rulers: movie pixels at the view's zoom.
// A ruler's device position d (pixels along it) stands over view pixel
// d + origin, which is movie pixel (d + origin) × 100 / zoom. The labelled
// lines fall on round movie pixels, a step apart that keeps them at least
// kMinLabelSpacing device pixels apart; ten ticks divide each step, the
// middle one longer. Any thread.
#pragma once

#include <vector>

namespace kv {

struct RulerMark {
    int position = 0; // device pixels along the ruler
    int value = 0; // movie pixels; the label of a major line
    bool major = false; // a labelled line
    bool middle = false; // the tick half way between two lines
};

inline constexpr int kMinLabelSpacing = 60;

// The movie pixels between two labelled lines at the zoom (percent, 1 to 999).
int RulerStep(int zoom);

// The lines and ticks of a ruler `length` device pixels long, with one line
// before the start and one past the end.
std::vector<RulerMark> RulerMarks(int origin, int length, int zoom);

} // namespace kv

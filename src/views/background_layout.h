// BackgroundLayout: the rectangles of the editing view's work area around the
// movie, in client pixels: the margins and the areas right of and below the
// movie in the work-area colour, the play-control bar's slices under the
// movie, the five shadow lines, and the movie and recorded areas. Pure
// geometry; any thread.
#pragma once

#include "platform/geom.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

// Height of the play-control bar for the document's bar style 0 to 3.
constexpr std::array<int, 4> CONTROL_BAR_HEIGHT { 0, 29, 30, 33 };
// Widths of a bar picture's left and right parts for styles 1 to 3; a
// 10-pixel middle slice lies between them.
constexpr std::array<int, 3> kBarLeftWidth { 150, 170, 170 };
constexpr std::array<int, 3> kBarRightWidth { 57, 62, 62 };
constexpr int kBarSliceWidth = 10;

// The bar height of a style; 0 for styles outside 1 to 3.
int ControlBarHeight(int style);

struct BackgroundLayout {
    struct BarPart {
        Rect dest; // client pixels
        Rect source; // pixels of the bar picture
    };
    struct ShadowLine {
        Rect rect; // one pixel wide or high
        int percent; // of the work-area colour
    };

    // Areas filled with the work-area colour.
    std::vector<Rect> workArea;
    // The bar's parts in drawing order (right, middle, left); empty without a bar.
    std::vector<BarPart> bar;
    // The two 5 × 5 squares at the shadow's ends, in the work-area colour.
    std::array<Rect, 2> shadowCorners {};
    std::array<ShadowLine, 10> shadow {};
    Rect movieArea; // the zoomed movie
    Rect recordedArea; // the zoomed capture area inside it

    // movie and capture in screen pixels, zoom in percent, the client size,
    // the scroll position, the bar style and the bar picture's size.
    static BackgroundLayout Make(const Rect& movie, const Rect& capture, int zoom, Size client, Point scroll,
        int barStyle, Size barPicture);
};

// The shadow colour percentage of line i (0 next to the movie): 30, 43, 58, 75, 94.
constexpr int ShadowPercent(int i)
{
    return i * (i + 12) + 30;
}

// The parts of movie outside recorded, cut to clip: the whole cut when the
// recorded area's cut is empty, else the bands above, left, right and below.
std::vector<Rect> OutsideCapture(const Rect& movie, const Rect& recorded, const Rect& clip);

} // namespace kv

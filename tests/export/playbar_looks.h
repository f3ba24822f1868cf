// What the play bars built by tools/make_playbars look like in a screenshot,
// for the tests that play movies with a bar.
#pragma once

#include "swf/swf_playbar_tags.h"

#include <QImage>

#include <cstdlib>

namespace kvtest {

struct PlaybarLook {
    QRgb background; // of the bar
    QRgb fill; // of its progress
    int height; // the style's, from the SWF writer's table
};

// Styles 1 to 3.
inline const PlaybarLook kPlaybarLooks[] = {
    { qRgb(43, 43, 43), qRgb(60, 140, 230), kv::GetPlaybarHeight(1) },
    { qRgb(220, 220, 230), qRgb(240, 140, 30), kv::GetPlaybarHeight(2) },
    { qRgb(0, 0, 0), qRgb(80, 210, 90), kv::GetPlaybarHeight(3) },
};

// The bar's keys, centred on the bar's middle row at these x (pixels).
constexpr int kPlaybarRewindX = 16, kPlaybarPlayX = 44, kPlaybarPauseX = 72;

inline bool NearColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
        && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

// Pixels of the progress fill along the track's middle row (right of the
// keys, whose glyphs may share its colour), for a bar below a canvas
// `canvasHeight` pixels high.
inline int ProgressPixels(const QImage& shot, const PlaybarLook& look, int canvasHeight)
{
    const int y = canvasHeight + look.height / 2;
    int n = 0;
    for (int x = 90; x < shot.width(); ++x)
        n += NearColour(shot.pixel(x, y), look.fill) ? 1 : 0;
    return n;
}

} // namespace kvtest

// The known pictures a Wayland test client shows, one per step: a background
// and a few filled rectangles, in pixels of a 1280 × 720 window. The client
// paints them and the tests draw the same steps to compare a recording with.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <vector>

namespace kvtest {

struct PatternStep {
    QRgb background;
    std::vector<std::pair<QRect, QRgb>> rects;
};

inline const std::vector<PatternStep>& patternSteps()
{
    static const std::vector<PatternStep> steps = {
        { 0xFF202020, { { QRect(100, 100, 200, 120), 0xFFFF0000 } } },
        { 0xFF202020,
            { { QRect(100, 100, 200, 120), 0xFFFF0000 }, { QRect(600, 300, 40, 40), 0xFF00FF00 } } },
        { 0xFF202020, { { QRect(0, 0, 1280, 40), 0xFF3366CC }, { QRect(1270, 710, 10, 10), 0xFFFFFFFF } } },
        { 0xFF996633, { { QRect(640, 360, 1, 1), 0xFF000000 } } },
        { 0xFF996633,
            { { QRect(50, 500, 1100, 60), 0xFF112233 }, { QRect(700, 100, 300, 200), 0xFFCCDDEE } } },
    };
    return steps;
}

inline void paintPatternStep(QPainter& painter, int step, const QRect& window)
{
    const PatternStep& s = patternSteps()[size_t(step) % patternSteps().size()];
    painter.fillRect(window, QColor::fromRgb(s.background));
    for (const auto& [rect, colour] : s.rects)
        painter.fillRect(rect, QColor::fromRgb(colour));
}

// The step on a window of width × height logical pixels as a desktop
// scaled `scale` times shows it: `scale` times as many pixels (on a
// fractional scale the client paints at the next whole scale and the
// desktop shrinks its picture; the steps' edges then still fall on whole
// pixels, but for a rectangle of one logical pixel).
inline QImage patternPicture(int step, int width, int height, double scale = 1)
{
    QImage image(qRound(width * scale), qRound(height * scale), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintPatternStep(painter, step, QRect(0, 0, width, height));
    return image;
}

// Pixels of a picture of the whole width × height screen that differ from
// the step; all of them when the picture's size is not the screen's.
inline int patternPictureDifferences(const QImage& picture, int step, int width, int height)
{
    const QImage want = patternPicture(step, width, height);
    if (picture.size() != want.size())
        return want.width() * want.height();
    int wrong = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF))
                ++wrong;
    return wrong;
}

} // namespace kvtest

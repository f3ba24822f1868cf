// How far a recorded picture is from a pattern step (pattern_steps.h): the
// pixels of the picture that differ from the step's picture of the whole
// screen at `area`. On a desktop scaled `scale` times the screen is
// screenWidth × screenHeight logical pixels and `area` is in the screen's
// own pixels, `scale` times as many. Header-only.
#pragma once

#include "core/imaging/surface.h"
#include "platform/geom.h"
#include "support/wayland/pattern_steps.h"

#include <cstdint>
#include <cstring>

namespace kvtest {

// The colour of a picture's pixel at (x, y), as 0xRRGGBB.
inline uint32_t surfaceRgb(const kv::Surface& picture, int x, int y)
{
    const uint8_t* p = picture.row(y) + x * picture.bytesPerPixel();
    if (picture.bytesPerPixel() == 3)
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    auto field = [v](uint32_t mask) { return mask ? (v & mask) >> __builtin_ctz(mask) : 0u; };
    return field(picture.red_mask()) << 16 | field(picture.green_mask()) << 8 | field(picture.blue_mask());
}

inline int patternDifferences(const kv::Surface& picture, int step, const kv::Rect& area,
    int screenWidth = 1280, int screenHeight = 720, double scale = 1)
{
    const QImage want = patternPicture(step, screenWidth, screenHeight, scale);
    int wrong = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (surfaceRgb(picture, x, y) != (want.pixel(area.left + x, area.top + y) & 0xFFFFFF))
                ++wrong;
    return wrong;
}

// The picture's top-left width x height pixels, to keep one that differs.
inline QImage surfaceImage(const kv::Surface& picture, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | surfaceRgb(picture, x, y));
    return image;
}

} // namespace kvtest

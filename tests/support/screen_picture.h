// A screen-like test picture: a white window with a title bar, lines of
// dark "text", buttons and coloured icons. Every colour is exact in 5-6-5
// pixels (red and blue multiples of 8 up to 248, green multiples of 4 up to
// 252) and there are at most 256 of them, so the same picture can be stored
// at every depth. Header-only, so that the benchmarks can use it too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace kvtest {

struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // red, green, blue, top row first
    std::vector<uint8_t> palette; // the colours used, red, green, blue
    std::vector<uint8_t> indices; // one palette index per pixel

    uint32_t index(int x, int y) const { return indices[size_t(y) * width + x]; }
    const uint8_t* pixel(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

namespace screen_picture_detail {

struct Rgb {
    uint8_t r, g, b;
};

// Rounds to the nearest colour that 5-6-5 pixels hold exactly.
inline Rgb exact565(int r, int g, int b)
{
    auto q = [](int v, int step, int top) { return uint8_t(std::min(top, (v + step / 2) / step * step)); };
    return { q(r, 8, 248), q(g, 4, 252), q(b, 8, 248) };
}

// One pixel of dark "text" in a block of lines of varying length, or none.
inline bool textStroke(int x, int y, int left, int right, int top, int bottom)
{
    if (y < top || y >= bottom || x <= left)
        return false;
    const int line = (y - top) / 14, cy = (y - top) % 14, cx = x % 7;
    if (cy >= 9 || x >= right - (line * 53) % 140 || (x / 7) % 9 == 8)
        return false;
    return cx == 1 || (cy == 0 && cx < 5) || (cy == 8 && (x / 7) % 3 != 0) || (cx == 4 && cy > 3);
}

inline Rgb colourAt(int x, int y, int width, int height)
{
    if (y < 22) // title bar: a blue gradient with a close box
        return x > width - 20 && y > 4 && y < 18 ? exact565(200, 60, 40)
                                                 : exact565(20, 60 + x * 100 / width, 160);
    if (x < 60) { // a side panel with a list of coloured items
        const int item = (y - 30) / 20;
        if (y >= 30 && (y - 30) % 20 < 12 && x >= 6 && x < 18)
            return exact565(60 + item * 40 % 160, 120, 200 - item * 30 % 150);
        return exact565(224, 224, 224);
    }
    if (y >= height - 28 && y < height - 6) { // two buttons
        const bool inButton = (x > 70 && x < 150) || (x > 170 && x < 250);
        if (inButton)
            return (y == height - 28 || y == height - 7) ? exact565(80, 80, 80) : exact565(208, 208, 208);
    }
    if (x >= width - 40 && x < width - 16 && y >= 40 && y < 64) // an icon of four colours
        return exact565(x < width - 28 ? 200 : 40, y < 52 ? 160 : 60, 120);
    // Text with a lighter fringe to the right of each stroke, as smoothed
    // text has.
    const int right = width - 50, bottom = height - 40;
    if (textStroke(x, y, 66, right, 30, bottom))
        return exact565(32, 32, 40);
    if (textStroke(x - 1, y, 66, right, 30, bottom))
        return exact565(160, 160, 168);
    return { 248, 252, 248 };
}

} // namespace screen_picture_detail

inline ScreenPicture makeScreenPicture(int width, int height)
{
    using namespace screen_picture_detail;
    ScreenPicture p;
    p.width = width;
    p.height = height;
    std::map<uint32_t, uint8_t> known;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = colourAt(x, y, width, height);
            const uint32_t key = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
            auto [it, added] = known.emplace(key, uint8_t(known.size()));
            if (added)
                p.palette.insert(p.palette.end(), { c.r, c.g, c.b });
            p.indices.push_back(it->second);
            p.rgb.insert(p.rgb.end(), { c.r, c.g, c.b });
        }
    return p;
}

} // namespace kvtest

// A screen-like test picture: a white window with a title bar, lines of
// dark "text", buttons and coloured icons. Every colour is exact in 5-6-5
// pixels (red and blue multiples of 8 up to 248, green multiples of 4 up to
// 252) and there are at most 256 of them, so the same picture can be stored
// at every depth.
#pragma once

#include <cstddef>
#include <cstdint>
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

ScreenPicture makeScreenPicture(int width, int height);

} // namespace kvtest

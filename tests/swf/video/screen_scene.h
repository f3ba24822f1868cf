// Made-up screen content for the Screen Video checks and benchmark: frames as
// blue, green, red bytes, top row first, rows of width × 3 bytes. Every
// frame is computed from its number alone, so a check can render the frame
// it expects again instead of keeping the whole sequence in memory.
#pragma once

#include "core/imaging/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kvtest {

struct Bgr {
    uint8_t b, g, r;
};

class ScreenCanvas {
public:
    ScreenCanvas(int width, int height)
        : width(width)
        , height(height)
        , pixels(size_t(width) * height * 3)
    {
    }

    void fill(int x, int y, int w, int h, Bgr c)
    {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
        if (x0 >= x1 || y0 >= y1)
            return;
        uint8_t* first = &pixels[(size_t(y0) * width + x0) * 3];
        for (int i = 0; i < x1 - x0; ++i) {
            first[i * 3] = c.b;
            first[i * 3 + 1] = c.g;
            first[i * 3 + 2] = c.r;
        }
        for (int j = y0 + 1; j < y1; ++j)
            std::copy(first, first + size_t(x1 - x0) * 3, &pixels[(size_t(j) * width + x0) * 3]);
    }
    void put(int x, int y, Bgr c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
        }
    }

    int width, height;
    std::vector<uint8_t> pixels;
};

// A 24-bit picture of part of the canvas, bytes blue, green, red.
inline kv::SurfacePtr pictureOf(const ScreenCanvas& c, int x, int y, int w, int h)
{
    kv::SurfacePtr s = kv::surface_alloc(w, h, 24, 0xFF0000, 0xFF00, 0xFF);
    for (int j = 0; j < h; ++j)
        std::memcpy(s->row(j), &c.pixels[(size_t(y + j) * c.width + x) * 3], size_t(w) * 3);
    return s;
}

inline kv::SurfacePtr pictureOf(const ScreenCanvas& c)
{
    return pictureOf(c, 0, 0, c.width, c.height);
}

inline uint32_t sceneHash(uint32_t a, uint32_t b)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

// A 5 × 7 glyph in a 7 × 12 cell, its ink chosen from the hash of the code.
inline void drawGlyph(ScreenCanvas& c, int x, int y, uint32_t code, Bgr ink)
{
    const uint32_t bits = sceneHash(code, 17);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 5; ++i)
            if ((bits >> ((j * 5 + i) % 32)) & 1)
                c.put(x + 1 + i, y + 3 + j, ink);
}

// A small arrow pointer with a white outline.
inline void drawPointer(ScreenCanvas& c, int x, int y)
{
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i <= j / 2 + 1 && i < 9; ++i)
            c.put(x + i, y + j,
                (i == 0 || i == j / 2 + 1 || j == 15) ? Bgr { 255, 255, 255 } : Bgr { 0, 0, 0 });
}

// Synthetic test frames: a patterned background and a rectangle that moves
// by a few pixels a frame, stays still (identical frames) from frame 4 to 6,
// and a frame 9 in which the whole background changes.
inline void syntheticFrame(ScreenCanvas& c, int n)
{
    const bool inverted = n >= 9;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const uint8_t v = uint8_t((x * 3 + y * 5) / 4);
            c.put(x, y,
                inverted ? Bgr { uint8_t(255 - v), 40, uint8_t(v / 2) } : Bgr { v, uint8_t(v / 2), 90 });
        }
    const int step = n < 4 ? n : n <= 6 ? 4 : n - 2;
    const int w = std::max(c.width / 5, 3), h = std::max(c.height / 4, 3);
    c.fill(c.width / 10 + step * 7, c.height / 8 + step * 5, w, h, Bgr { 20, 200, 240 });
    c.fill(c.width / 10 + step * 7 + 2, c.height / 8 + step * 5 + 2, w - 4, 2, Bgr { 0, 0, 0 });
}

// A recorded-looking desktop: a window dragged across the screen, text
// typed into it with a blinking caret, a clock that ticks, a pointer, and
// stretches where nothing changes. Sized for 1920 × 1080; other sizes work.
inline void desktopFrame(ScreenCanvas& c, int n)
{
    auto inRange = [n](int from, int to) { return n >= from && n < to; };
    auto countIn = [n](int from, int to) { return std::clamp(n - from, 0, to - from); };
    // Frames 5 to 14 and 55 to 64 drag the window; 20 to 39 and 70 to 89 type.
    const int moved = countIn(5, 15) + countIn(55, 65);
    const int typed = countIn(20, 40) + countIn(70, 90);

    for (int y = 0; y < c.height; ++y)
        c.fill(
            0, y, c.width, 1, Bgr { uint8_t(120 + y * 100 / c.height), uint8_t(80 + y * 60 / c.height), 30 });
    const int barHeight = 40;
    c.fill(0, c.height - barHeight, c.width, barHeight, Bgr { 48, 44, 40 });
    for (int i = 0; i < 4; ++i)
        drawGlyph(c, c.width - 60 + i * 8, c.height - 28, uint32_t(n / 25 * 4 + i), Bgr { 240, 240, 240 });

    const int ww = c.width * 15 / 32, wh = c.height * 5 / 9;
    const int wx = c.width / 10 + moved * 24, wy = c.height / 7 + moved * 12;
    c.fill(wx + 6, wy + 6, ww, wh, Bgr { 60, 50, 40 }); // shadow
    c.fill(wx, wy, ww, wh, Bgr { 252, 252, 252 });
    c.fill(wx, wy, ww, 30, Bgr { 160, 90, 30 });
    for (int i = 0; i < 12; ++i)
        drawGlyph(c, wx + 10 + i * 7, wy + 8, 1000 + i, Bgr { 255, 255, 255 });
    // Text already in the document, then what has been typed so far.
    const int columns = (ww - 20) / 7;
    for (int line = 0; line < 14; ++line)
        for (int col = 0; col < columns * 2 / 3; ++col)
            if (sceneHash(line, col) % 7)
                drawGlyph(
                    c, wx + 10 + col * 7, wy + 40 + line * 16, sceneHash(line, col) % 96, Bgr { 30, 30, 30 });
    const int textY = wy + 40 + 15 * 16;
    for (int i = 0; i < typed; ++i)
        drawGlyph(
            c, wx + 10 + (i % columns) * 7, textY + i / columns * 16, uint32_t(5000 + i), Bgr { 0, 0, 160 });
    if (n / 5 % 2 == 0 || inRange(40, 45))
        c.fill(wx + 10 + (typed % columns) * 7, textY + typed / columns * 16 + 2, 1, 12, Bgr { 0, 0, 0 });

    drawPointer(c, wx + 200, wy + 12 + (inRange(20, 40) ? 20 : 0));
}

} // namespace kvtest

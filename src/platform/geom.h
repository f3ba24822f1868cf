// Geometry and colour value types shared by every layer.
//
// Rectangles have an exclusive right and bottom edge, as the project file and
// the drawing code expect: a rectangle (0, 0, 10, 10) covers 100 pixels.
// Colours are 0x00BBGGRR values; the colour popups hand colours over as
// colour × 256 + alpha, converted with Colour::fromPopupValue.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kv {

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    friend constexpr bool operator==(Point, Point) = default;
    constexpr Point operator+(Point o) const { return { x + o.x, y + o.y }; }
    constexpr Point operator-(Point o) const { return { x - o.x, y - o.y }; }
};

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;

    friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    static constexpr Rect fromSize(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        return { x, y, x + w, y + h };
    }

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr Size size() const { return { width(), height() }; }
    constexpr Point topLeft() const { return { left, top }; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool contains(const Rect& r) const
    {
        return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
    }
    constexpr Rect translated(int32_t dx, int32_t dy) const
    {
        return { left + dx, top + dy, right + dx, bottom + dy };
    }
    constexpr Rect inflated(int32_t d) const { return { left - d, top - d, right + d, bottom + d }; }

    // Empty when the two do not overlap.
    constexpr Rect intersected(const Rect& o) const
    {
        Rect r { std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom) };
        return r.isEmpty() ? Rect {} : r;
    }
    constexpr bool intersects(const Rect& o) const { return !intersected(o).isEmpty(); }

    // The bounding box of both; an empty rectangle adds nothing.
    constexpr Rect united(const Rect& o) const
    {
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        return { std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom) };
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The parts of `r` outside `cut`: none when r is empty, r itself when the two
// do not overlap, else the bands above, left of, right of and below the
// overlap.
inline std::vector<Rect> Outside(const Rect& r, const Rect& cut)
{
    if (r.isEmpty())
        return {};
    const Rect o = r.intersected(cut);
    if (o.isEmpty())
        return { r };
    std::vector<Rect> bands;
    for (const Rect& band :
        { Rect { r.left, r.top, r.right, o.top }, Rect { r.left, o.top, o.left, o.bottom },
            Rect { o.right, o.top, r.right, o.bottom }, Rect { r.left, o.bottom, r.right, r.bottom } })
        if (!band.isEmpty())
            bands.push_back(band);
    return bands;
}

// A colour as 0x00BBGGRR.
struct Colour {
    uint32_t value = 0;

    static constexpr Colour fromRgb(uint8_t r, uint8_t g, uint8_t b)
    {
        return { uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) };
    }
    // The colour popups' form: the colour shifted left by 8 bits, alpha in the low byte.
    static constexpr Colour fromPopupValue(uint32_t v) { return { (v >> 8) & 0xFFFFFF }; }
    static constexpr uint8_t alphaOfPopupValue(uint32_t v) { return uint8_t(v & 0xFF); }
    constexpr uint32_t toPopupValue(uint8_t alpha) const { return ((value & 0xFFFFFF) << 8) | alpha; }

    constexpr uint8_t red() const { return uint8_t(value & 0xFF); }
    constexpr uint8_t green() const { return uint8_t((value >> 8) & 0xFF); }
    constexpr uint8_t blue() const { return uint8_t((value >> 16) & 0xFF); }

    friend constexpr bool operator==(Colour, Colour) = default;
};

} // namespace kv

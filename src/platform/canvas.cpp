#include "platform/canvas.h"

#include "platform/dib.h"

#include <algorithm>
#include <cstdlib>

namespace kv {

Canvas::Canvas(Dib& target)
    : m_target(target)
{
}

int32_t Canvas::width() const { return m_target.width(); }
int32_t Canvas::height() const { return m_target.height(); }

void Canvas::invertPixel(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_target.width() || y >= m_target.height() || m_target.bitCount() < 24)
        return;
    const int bytes = m_target.bitCount() / 8;
    uint8_t* p = m_target.scanLine(y) + size_t(x) * size_t(bytes);
    p[0] = uint8_t(~p[0]);
    p[1] = uint8_t(~p[1]);
    p[2] = uint8_t(~p[2]);
}

void Canvas::InvertLine(Point a, Point b, bool dotted)
{
    // Bresenham, end point excluded.
    int64_t x = a.x, y = a.y;
    const int64_t dx = std::llabs(int64_t(b.x) - a.x), dy = -std::llabs(int64_t(b.y) - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    while (x != b.x || y != b.y) {
        if (!dotted || (m_dotPhase & 1) == 0)
            invertPixel(int32_t(x), int32_t(y));
        ++m_dotPhase;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::InvertPolygon(std::span<const Point> points, bool dotted)
{
    m_dotPhase = 0;
    for (size_t i = 0; i < points.size(); ++i)
        InvertLine(points[i], points[(i + 1) % points.size()], dotted);
}

void Canvas::FillRect(const Rect& rect, Colour colour)
{
    const Rect r = rect.intersected({ 0, 0, m_target.width(), m_target.height() });
    if (r.isEmpty() || m_target.bitCount() < 24)
        return;
    const int bytes = m_target.bitCount() / 8;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = m_target.scanLine(y) + size_t(r.left) * size_t(bytes);
        for (int32_t x = r.left; x < r.right; ++x, p += bytes) {
            p[0] = colour.blue();
            p[1] = colour.green();
            p[2] = colour.red();
            if (bytes == 4)
                p[3] = 255;
        }
    }
}

template<typename PixelFn>
void Canvas::stretch(const Rect& dest, const Dib& source, const Rect& sourceArea, PixelFn put)
{
    if (dest.isEmpty() || sourceArea.isEmpty() || m_target.bitCount() < 24 || source.bitCount() < 24)
        return;
    if (!Rect { 0, 0, source.width(), source.height() }.contains(sourceArea))
        return;
    const Rect clip = dest.intersected({ 0, 0, m_target.width(), m_target.height() });
    if (clip.isEmpty())
        return;
    const int db = m_target.bitCount() / 8, sb = source.bitCount() / 8;
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        const int32_t sy = sourceArea.top + int32_t(int64_t(y - dest.top) * sourceArea.height() / dest.height());
        const uint8_t* srow = source.scanLine(sy);
        uint8_t* d = m_target.scanLine(y) + size_t(clip.left) * size_t(db);
        for (int32_t x = clip.left; x < clip.right; ++x, d += db) {
            const int32_t sx = sourceArea.left + int32_t(int64_t(x - dest.left) * sourceArea.width() / dest.width());
            put(d, db, srow + size_t(sx) * size_t(sb), sb);
        }
    }
}

void Canvas::StretchCopy(const Rect& dest, const Dib& source, const Rect& sourceArea)
{
    stretch(dest, source, sourceArea, [](uint8_t* d, int db, const uint8_t* s, int sb) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        if (db == 4)
            d[3] = sb == 4 ? s[3] : 0;
    });
}

void Canvas::AlphaBlend(const Rect& dest, const Dib& source, const Rect& sourceArea)
{
    if (source.bitCount() != 32) {
        StretchCopy(dest, source, sourceArea);
        return;
    }
    stretch(dest, source, sourceArea, [](uint8_t* d, int db, const uint8_t* s, int) {
        const unsigned keep = 255u - s[3];
        for (int c = 0; c < 3; ++c)
            d[c] = uint8_t(std::min(255u, s[c] + (d[c] * keep + 127) / 255));
        if (db == 4)
            d[3] = uint8_t(std::min(255u, s[3] + (d[3] * keep + 127) / 255));
    });
}

} // namespace kv

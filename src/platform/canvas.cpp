/*
 * Draws straight into the rows of a borrowed Dib, clipping each operation to the bitmap before it
 * touches memory. Lines and polygons go pixel by pixel through a Bresenham walk that inverts
 * colours and carries a dot phase from line to line. Both picture calls share one nearest-pixel
 * stretcher, which finds or gathers the source pixels of each visible row and hands them to a
 * copying or blending row function. Targets below 24 bits are left unchanged.
 */
#include "platform/canvas.h"

#include "platform/dib.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kv {

Canvas::Canvas(Dib& target)
    : m_target(target)
{
}

int32_t Canvas::width() const
{
    return m_target.width();
}
int32_t Canvas::height() const
{
    return m_target.height();
}

void Canvas::invertPixel(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= m_target.width() || y >= m_target.height() || m_target.bitCount() < 24)
        return;
    const int bytes = m_target.bitCount() / 8;
    uint8_t* p = m_target.scanLine(y) + size_t(x) * size_t(bytes);
    // Inverting twice restores the pixel, so drawing the same outline again erases it. A fourth
    // byte, where there is one, stays as it is.
    p[0] = uint8_t(~p[0]);
    p[1] = uint8_t(~p[1]);
    p[2] = uint8_t(~p[2]);
}

void Canvas::InvertLine(Point a, Point b, bool dotted)
{
    // Bresenham, end point excluded.
    int64_t x = a.x, y = a.y;
    // dy is kept negative so that one error term serves both axes. From (0,0) to (3,1), dx is 3,
    // dy is -1 and err starts at 2; the loop inverts (0,0), (1,0) and (2,1), then stops on
    // reaching (3,1).
    const int64_t dx = std::llabs(int64_t(b.x) - a.x), dy = -std::llabs(int64_t(b.y) - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    while (x != b.x || y != b.y) {
        if (!dotted || (m_dotPhase & 1) == 0)
            invertPixel(int32_t(x), int32_t(y));
        // The phase advances for clipped pixels and gaps too, so the dots do not shift when part
        // of a line lies outside the bitmap.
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
    // Starting from phase 0 makes a second call with the same points hit the same pixels and undo
    // the first. InvertLine called alone carries on from the phase left behind.
    m_dotPhase = 0;
    // The modulo joins the last point to the first. Since each line leaves out its end point, a
    // corner is inverted by the line that starts there and not again by the one that ends there.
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

namespace {

// Source-over of premultiplied 32-bit pixels onto a row of DB-byte pixels.
template <int DB> void BlendRow(uint8_t* __restrict d, const uint8_t* __restrict s, size_t count)
{
    // Divides by 255 with rounding, without a division: dst 200 and keep 127 give 25528, then
    // (25528 + 99) >> 8 = 100, where the exact value is 99.6. The largest product, 255 × 255 + 128
    // = 65153, still fits 16 bits. The final clamp catches sources whose colour exceeds their
    // alpha.
    auto channel = [](uint16_t src, uint16_t dst, uint16_t keep) {
        uint16_t v = uint16_t(dst * keep + 128);
        v = uint16_t((v + (v >> 8)) >> 8);
        const uint16_t sum = uint16_t(src + v);
        return uint8_t(sum > 255 ? 255 : sum);
    };
    for (size_t i = 0; i < count; ++i) {
        const uint16_t keep = uint16_t(255 - s[4 * i + 3]);
        d[DB * i + 0] = channel(s[4 * i + 0], d[DB * i + 0], keep);
        d[DB * i + 1] = channel(s[4 * i + 1], d[DB * i + 1], keep);
        d[DB * i + 2] = channel(s[4 * i + 2], d[DB * i + 2], keep);
        if constexpr (DB == 4)
            d[DB * i + 3] = channel(s[4 * i + 3], d[DB * i + 3], keep);
    }
}

template <int DB> void CopyRow(uint8_t* __restrict d, const uint8_t* __restrict s, int sb, size_t count)
{
    for (size_t i = 0; i < count; ++i, d += DB, s += sb) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        // A 24-bit source has no alpha byte to copy, so a 32-bit destination gets 0 there.
        if constexpr (DB == 4)
            d[3] = sb == 4 ? s[3] : 0;
    }
}

} // namespace

template <typename RowFn>
void Canvas::stretch(const Rect& dest, const Dib& source, const Rect& sourceArea, RowFn row)
{
    if (dest.isEmpty() || sourceArea.isEmpty() || m_target.bitCount() < 24 || source.bitCount() < 24)
        return;
    // The source area is not clipped: if any part lies outside the source, nothing is drawn.
    if (!Rect { 0, 0, source.width(), source.height() }.contains(sourceArea))
        return;
    const Rect clip = dest.intersected({ 0, 0, m_target.width(), m_target.height() });
    if (clip.isEmpty())
        return;
    const int db = m_target.bitCount() / 8, sb = source.bitCount() / 8;
    const size_t count = size_t(clip.width());
    const bool sameWidth = dest.width() == sourceArea.width();
    // Each destination row's source pixels, gathered when the widths differ.
    std::vector<size_t> columns;
    std::vector<uint8_t> gathered;
    if (!sameWidth) {
        columns.resize(count);
        // Offsets count from dest.left, not clip.left, so clipping cuts the picture without
        // shifting it. A source 2 pixels wide drawn 4 wide takes columns 0, 0, 1, 1, stored as
        // byte offsets 0, 0, 4, 4 for 32 bits. The 64-bit product keeps large sizes from
        // overflowing.
        for (int32_t x = clip.left; x < clip.right; ++x)
            columns[size_t(x - clip.left)]
                = size_t(sourceArea.left + int64_t(x - dest.left) * sourceArea.width() / dest.width())
                * size_t(sb);
        gathered.resize(count * size_t(sb));
    }
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        const int32_t sy
            = sourceArea.top + int32_t(int64_t(y - dest.top) * sourceArea.height() / dest.height());
        const uint8_t* src;
        // Equal widths need no gathering: the row function reads the source row directly, starting
        // past the pixels clipped off at the left.
        if (sameWidth) {
            src = source.scanLine(sy) + size_t(sourceArea.left + (clip.left - dest.left)) * size_t(sb);
        } else {
            const uint8_t* srow = source.scanLine(sy);
            uint8_t* g = gathered.data();
            for (size_t column : columns)
                for (int k = 0; k < sb; ++k)
                    *g++ = srow[column + size_t(k)];
            src = gathered.data();
        }
        row(m_target.scanLine(y) + size_t(clip.left) * size_t(db), db, src, sb, count);
    }
}

void Canvas::StretchCopy(const Rect& dest, const Dib& source, const Rect& sourceArea)
{
    stretch(dest, source, sourceArea, [](uint8_t* d, int db, const uint8_t* s, int sb, size_t count) {
        db == 4 ? CopyRow<4>(d, s, sb, count) : CopyRow<3>(d, s, sb, count);
    });
}

void Canvas::AlphaBlend(const Rect& dest, const Dib& source, const Rect& sourceArea)
{
    if (source.bitCount() != 32) {
        StretchCopy(dest, source, sourceArea);
        return;
    }
    // The depth test above guarantees 4-byte source pixels, which BlendRow's indexing relies on;
    // the source pixel size is therefore ignored.
    stretch(dest, source, sourceArea, [](uint8_t* d, int db, const uint8_t* s, int, size_t count) {
        db == 4 ? BlendRow<4>(d, s, count) : BlendRow<3>(d, s, count);
    });
}

} // namespace kv

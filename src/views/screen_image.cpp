/*
 * Turns the encoded blocks of recorded frames into pixels of one RGB32 picture. A block is
 * decoded, moved from screen to picture coordinates by the capture corner, and copied row by row
 * in BlitRegion, where both drawing paths end. Create has to succeed before drawing has an effect,
 * and it drops the palette, so MakePalette belongs after it. The palette is used just for 8-bit
 * blocks that bring no entries of their own.
 */
#include "views/screen_image.h"

#include "core/document/glimpser.h"
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/rgb_rows.h"
#include "views/view_transform.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kv {

namespace {

QRgb rgbOf(Colour c)
{
    return qRgb(c.red(), c.green(), c.blue());
}

// With these masks a pixel read as a little-endian word already has the layout of a QRgb apart
// from its top byte, so BlitRegion can copy it without conversion.
bool isBgrMasks(const Surface& s)
{
    return s.red_mask() == 0xFF0000 && s.green_mask() == 0xFF00 && s.blue_mask() == 0xFF;
}

} // namespace

bool ScreenImage::Create(const Rect& capture, Colour fill)
{
    // Released first, so a failed Create leaves no picture, palette or block count from the
    // previous one.
    Release();
    if (capture.isEmpty() || !ViewTransform::CaptureFits(capture))
        return false;
    m_image = QImage(capture.width(), capture.height(), QImage::Format_RGB32);
    if (m_image.isNull())
        return false;
    m_capture = capture;
    Fill(fill);
    return true;
}

void ScreenImage::Release()
{
    m_image = QImage();
    m_capture = {};
    m_palette.clear();
    m_decoded = 0;
}

void ScreenImage::Fill(Colour colour)
{
    if (!m_image.isNull())
        m_image.fill(rgbOf(colour));
}

void ScreenImage::MakePalette(const glimpser& document)
{
    // Cleared before the checks, so each early return below leaves the document without a palette.
    m_palette.clear();
    if (document.frames.empty())
        return;
    const rect_item& first = *document.frames.front();
    if (first.count == 0 || first.kinds[0] != BLOCK_PACKED)
        return;
    SurfacePtr block = lossless_decode(first.data[0]);
    if (!block || block->depth() != 8 || block->palette_count() == 0)
        return;
    const int entry = block->paletteEntrySize();
    for (int i = 0; i < block->palette_count(); ++i) {
        // Entries lie paletteEntrySize() bytes apart, and their first three bytes are taken as
        // red, green and blue.
        const uint8_t* e = block->palette() + i * entry;
        m_palette.push_back(qRgb(e[0], e[1], e[2]));
    }
}

void ScreenImage::BlitSurface(const Surface& block, int x, int y, int width, int height)
{
    BlitRegion(block, 0, 0, x, y, width, height);
}

void ScreenImage::BlitRegion(const Surface& block, int bx, int by, int x, int y, int width, int height)
{
    // The copy is limited by what the block has left from (bx, by), by the requested size and by
    // the picture. A block 100 wide with bx = 20 and width = 200 gives 80 columns.
    const Rect dest = Rect::fromSize(
        x, y, std::min<int>(block.width() - bx, width), std::min<int>(block.height() - by, height))
                          .intersected(Rect::fromSize(0, 0, m_image.width(), m_image.height()));
    if (dest.isEmpty())
        return;
    // Columns cut off at the picture's left edge are skipped in the block too: x = -5 with bx = 0
    // gives dest.left = 0 and sx = 5.
    const int sx = dest.left - x + bx;
    const int w = dest.width();
    std::vector<uint8_t> rgb;
    RgbRows rows(block);
    const bool bgr = isBgrMasks(block);
    const bool usePalette = block.depth() == 8 && block.palette_count() == 0 && !m_palette.isEmpty();
    for (int row = dest.top; row < dest.bottom; ++row) {
        const uint8_t* src = block.row(row - y + by);
        auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(row)) + dest.left;
        if (block.depth() == 24 && bgr) {
            // Every row has spare bytes after it, so a pixel may be read as a
            // 32-bit word.
            const uint8_t* p = src + sx * 3;
            for (int i = 0; i < w; ++i, p += 3) {
                uint32_t v;
                std::memcpy(&v, p, 4);
                // The fourth byte read belongs to the next pixel or the spare bytes, so it is
                // masked off; RGB32 wants 0xFF in its place.
                out[i] = 0xFF000000u | (v & 0xFFFFFFu);
            }
        } else if (block.depth() == 32 && bgr) {
            const uint8_t* p = src + sx * 4;
            for (int i = 0; i < w; ++i, p += 4) {
                uint32_t v;
                std::memcpy(&v, p, 4);
                out[i] = 0xFF000000u | (v & 0xFFFFFFu);
            }
        } else if (usePalette) {
            const uint8_t* p = src + sx;
            // An index beyond the palette's end is drawn black instead of reading past the vector.
            for (int i = 0; i < w; ++i)
                out[i] = p[i] < m_palette.size() ? m_palette[p[i]] : qRgb(0, 0, 0);
        } else {
            // The remaining formats, among them 8-bit blocks with their own palette and other
            // colour masks, go through RgbRows into a buffer of three bytes per pixel.
            rgb.resize(size_t(w) * 3);
            rows.convert(src + sx * block.bytesPerPixel(), w, rgb.data());
            for (int i = 0; i < w; ++i)
                out[i] = qRgb(rgb[size_t(i) * 3], rgb[size_t(i) * 3 + 1], rgb[size_t(i) * 3 + 2]);
        }
    }
}

namespace {

// Null stands for empty data and an unknown kind as well as for a failed decode; DrawBlockParts
// reports all of them as false.
SurfacePtr decodeBlock(const rect_item& frame, int b)
{
    const auto& data = frame.data[size_t(b)];
    if (data.empty())
        return nullptr;
    if (frame.kinds[size_t(b)] == BLOCK_JPEG)
        return jpeg_decode(data);
    if (frame.kinds[size_t(b)] == BLOCK_PACKED)
        return lossless_decode(data);
    return nullptr;
}

} // namespace

bool ScreenImage::DrawBlockParts(const rect_item& frame, int b, const std::vector<Rect>& parts)
{
    if (m_image.isNull() || b < 0 || b >= std::min<int>(frame.count, rect_item::kMaxBlocks))
        return false;
    const Rect& r = frame.rects[size_t(b)];
    // A packed block is unpacked only down to the lowest part shown.
    int rows = 0;
    // The count runs from the block's top: for a block at 100 to 200 and parts ending at 130 and
    // 150, 50 rows are unpacked.
    for (const Rect& part : parts)
        rows = std::max(rows, part.intersected(r).bottom - r.top);
    // No part touches the block, so there is nothing to draw and decoding is spared; that counts
    // as success.
    if (rows <= 0)
        return true;
    SurfacePtr block = frame.kinds[size_t(b)] == BLOCK_PACKED && !frame.data[size_t(b)].empty()
        ? lossless_decode_top(frame.data[size_t(b)], rows)
        : decodeBlock(frame, b);
    if (!block)
        return false;
    // Counted once per decoded block, however many parts are copied from it.
    ++m_decoded;
    for (const Rect& part : parts) {
        const Rect p = part.intersected(r);
        if (p.isEmpty())
            continue;
        // The part of the decoded block as a block of its own.
        const int bx = p.left - r.left;
        const int by = p.top - r.top;
        // The decoded picture can be smaller than the rectangle the frame gives for it; a part
        // that starts beyond it has no pixels to copy.
        if (bx >= block->width() || by >= block->height())
            continue;
        BlitRegion(*block, bx, by, p.left - m_capture.left, p.top - m_capture.top, p.width(), p.height());
    }
    return true;
}

bool ScreenImage::DrawFrameBlocks(const rect_item& frame)
{
    if (m_image.isNull())
        return false;
    // The stored count is capped at the size of the block arrays before it is used as an index
    // limit.
    const int count = std::min<int>(frame.count, rect_item::kMaxBlocks);
    for (int i = 0; i < count; ++i) {
        const auto& data = frame.data[size_t(i)];
        if (data.empty())
            return false;
        SurfacePtr block;
        if (frame.kinds[size_t(i)] == BLOCK_JPEG)
            block = jpeg_decode(data);
        else if (frame.kinds[size_t(i)] == BLOCK_PACKED)
            block = lossless_decode(data);
        if (!block)
            return false;
        ++m_decoded;
        const Rect& r = frame.rects[size_t(i)];
        BlitSurface(*block, r.left - m_capture.left, r.top - m_capture.top, r.width(), r.height());
    }
    return true;
}

} // namespace kv

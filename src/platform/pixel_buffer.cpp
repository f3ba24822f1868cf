/*
 * Holds a picture's pixels in heap memory of its own or in memory adopted from elsewhere, and
 * reads, fills and copies them. m_bits points at the memory being shown and m_stride describes its
 * rows, so the two change together. Pixel access goes through scanLine(), which maps an image row
 * to its stored row, so fills and copies work row by row.
 */
#include "platform/pixel_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

namespace kv {

namespace {

bool validDepth(int bitsPerPixel)
{
    return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

} // namespace

PixelBuffer::PixelBuffer(Size size, int bitsPerPixel, RowOrder order)
    : m_size(size)
    , m_bitsPerPixel(bitsPerPixel)
    , m_order(order)
    , m_stride(strideFor(size.cx, bitsPerPixel))
{
    if (size.cx < 0 || size.cy < 0 || !validDepth(bitsPerPixel))
        throw std::invalid_argument("PixelBuffer: bad size or depth");
    // At least one byte is allocated, so m_bits is not null even when the width or height is zero.
    m_heap = std::make_unique<uint8_t[]>(std::max<size_t>(byteCount(), 1)); // zeroed
    m_bits = m_heap.get();
}

PixelBuffer::PixelBuffer(
    Size size, int bitsPerPixel, RowOrder order, uint8_t* bits, int stride, std::unique_ptr<Storage> storage)
    : m_size(size)
    , m_bitsPerPixel(bitsPerPixel)
    , m_order(order)
    , m_stride(stride)
    , m_bits(bits)
    , m_storage(std::move(storage))
{
    // Rows may be wider than needed but not narrower: 5 pixels at 24 bits take 15 bytes, padded to
    // 16.
    if (size.cx < 0 || size.cy < 0 || !validDepth(bitsPerPixel) || stride < strideFor(size.cx, bitsPerPixel)
        || !bits)
        throw std::invalid_argument("PixelBuffer: bad adopted memory");
}

PixelBuffer::~PixelBuffer() = default;

void PixelBuffer::adopt(uint8_t* bits, int stride, std::unique_ptr<Storage> storage)
{
    if (!bits) {
        // byteCount() multiplies by m_stride, so the stride is reset before the heap is sized.
        m_stride = strideFor(m_size.cx, m_bitsPerPixel);
        if (!m_heap)
            m_heap = std::make_unique<uint8_t[]>(std::max<size_t>(byteCount(), 1));
        m_bits = m_heap.get();
        m_storage.reset();
        return;
    }
    // Checked before any member changes, so a throw leaves the buffer showing what it did.
    if (stride < strideFor(m_size.cx, m_bitsPerPixel))
        throw std::invalid_argument("PixelBuffer: bad adopted memory");
    m_bits = bits;
    m_stride = stride;
    // Releases the previous storage only now that m_bits has left it; m_heap stays for a later
    // return to own memory.
    m_storage = std::move(storage);
}

uint32_t PixelBuffer::pixel(int x, int y) const
{
    assert(x >= 0 && x < width() && y >= 0 && y < height());
    // Below 32 bits only the low bytes are copied in, so the upper ones must start at zero.
    uint32_t v = 0;
    std::memcpy(&v, scanLine(y) + size_t(x) * bytesPerPixel(), bytesPerPixel()); // little-endian pixels
    return v;
}

void PixelBuffer::setPixel(int x, int y, uint32_t value)
{
    assert(x >= 0 && x < width() && y >= 0 && y < height());
    std::memcpy(scanLine(y) + size_t(x) * bytesPerPixel(), &value, bytesPerPixel());
}

void PixelBuffer::fill(uint32_t value)
{
    fillRect(Rect { 0, 0, width(), height() }, value);
}

void PixelBuffer::fillRect(const Rect& rect, uint32_t value)
{
    Rect r = rect.intersected(Rect { 0, 0, width(), height() });
    if (r.isEmpty())
        return;
    const int bpp = bytesPerPixel();
    // Build one row of the rectangle, then copy it to every row.
    uint8_t* first = scanLine(r.top) + size_t(r.left) * bpp;
    for (int x = 0; x < r.width(); ++x)
        std::memcpy(first + size_t(x) * bpp, &value, bpp);
    // The bottom is exclusive: with top 2 and bottom 5, row 2 is the pattern for rows 3 and 4.
    for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(scanLine(y) + size_t(r.left) * bpp, first, size_t(r.width()) * bpp);
}

void copyPixels(const PixelBuffer& src, int sx, int sy, PixelBuffer& dst, int dx, int dy, int w, int h)
{
    if (src.bitsPerPixel() != dst.bitsPerPixel())
        throw std::invalid_argument("copyPixels: different depths");
    if (w <= 0 || h <= 0)
        return;
    if (sx < 0 || sy < 0 || dx < 0 || dy < 0 || sx + w > src.width() || sy + h > src.height()
        || dx + w > dst.width() || dy + h > dst.height())
        throw std::out_of_range("copyPixels: rectangle outside a buffer");
    const size_t bpp = size_t(src.bytesPerPixel());
    // Each side maps its own row order: image row 2 of a 10-row bottom-up buffer is stored row 7.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst.scanLine(dy + y) + dx * bpp, src.scanLine(sy + y) + sx * bpp, size_t(w) * bpp);
}

} // namespace kv

// PixelBuffer: an owned picture at screen depth, as the grabbers fill it and
// the frame differencing and the block packers read it. Rows are padded to 4
// bytes (or wider, when a grabber's shared memory asks for it: always read
// stride()). A bottom-up buffer stores its last image row first, like a DIB
// section; scanLine() hides the order.
//
// A buffer is used by one thread at a time. Buffers made by a grabber may
// hold shared memory of its X connection; they stay valid after the grabber
// is gone.
#pragma once

#include "platform/geom.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

enum class RowOrder { TopDown, BottomUp };

class PixelBuffer {
public:
    // Whatever keeps external pixel memory alive (shared memory, an image).
    class Storage {
    public:
        virtual ~Storage() = default;
    };

    // A zeroed buffer on the heap with rows padded to 4 bytes.
    PixelBuffer(Size size, int bitsPerPixel, RowOrder order);
    // Adopts pixel memory of at least stride × height bytes kept by storage.
    PixelBuffer(Size size, int bitsPerPixel, RowOrder order, uint8_t* bits, int stride,
        std::unique_ptr<Storage> storage);
    ~PixelBuffer();

    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Bytes per row padded to a multiple of 4.
    static constexpr int strideFor(int width, int bitsPerPixel)
    {
        return ((width * bitsPerPixel + 31) / 32) * 4;
    }

    Size size() const { return m_size; }
    int width() const { return m_size.cx; }
    int height() const { return m_size.cy; }
    int bitsPerPixel() const { return m_bitsPerPixel; }
    int bytesPerPixel() const { return (m_bitsPerPixel + 7) / 8; }
    int stride() const { return m_stride; }
    RowOrder rowOrder() const { return m_order; }
    size_t byteCount() const { return size_t(m_stride) * size_t(m_size.cy); }

    // The memory as stored: the first row is the bottom image row when bottom-up.
    uint8_t* bits() { return m_bits; }
    const uint8_t* bits() const { return m_bits; }
    // Image row y, 0 = top.
    uint8_t* scanLine(int y) { return m_bits + size_t(storedRow(y)) * size_t(m_stride); }
    const uint8_t* scanLine(int y) const { return m_bits + size_t(storedRow(y)) * size_t(m_stride); }
    int storedRow(int y) const { return m_order == RowOrder::BottomUp ? m_size.cy - 1 - y : y; }

    // Raw pixel values in the buffer's own format (low bits used).
    uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, uint32_t value);
    void fill(uint32_t value);
    // Fills the part of rect that lies inside the buffer.
    void fillRect(const Rect& rect, uint32_t value);

    // From now on shows other memory (bits with stride, kept alive by
    // storage, which goes when the buffer shows something else), or, with
    // null bits, memory of its own again, whose contents are undefined. Size,
    // depth and row order stay.
    void adopt(uint8_t* bits, int stride, std::unique_ptr<Storage> storage);

    // Whether this buffer's memory is held by a Storage of the given type.
    template <class T> T* storageAs() const { return dynamic_cast<T*>(m_storage.get()); }

private:
    Size m_size;
    int m_bitsPerPixel;
    RowOrder m_order;
    int m_stride;
    uint8_t* m_bits = nullptr;
    std::unique_ptr<uint8_t[]> m_heap;
    std::unique_ptr<Storage> m_storage;
};

// Copies the w × h pixels at (sx, sy) of src to (dx, dy) of dst, row by row,
// honouring both row orders. Both must have the same bits per pixel and the
// rectangles must lie inside them.
void copyPixels(const PixelBuffer& src, int sx, int sy, PixelBuffer& dst, int dx, int dy, int w, int h);

} // namespace kv

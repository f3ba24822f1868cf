#include "capture/capture_blocks.h"

#include "capture/compression_thread.h"
#include "core/imaging/packed_image.h"

#include <cstring>

namespace kv {
namespace {

bool inside(const PixelBuffer& buffer, const Rect& area)
{
    return !area.isEmpty() && area.left >= 0 && area.top >= 0 && area.right <= buffer.width()
        && area.bottom <= buffer.height() && area.width() <= 0xFFFF && area.height() <= 0xFFFF;
}

// Widens one channel of a pixel to 8 bits.
struct Channel {
    uint32_t mask;
    int shift;
    int bits;

    explicit Channel(uint32_t m)
        : mask(m)
        , shift(ScreenFormat::shiftOf(m))
        , bits(ScreenFormat::bitsOf(m))
    {
    }
    uint8_t operator()(uint32_t pixel) const
    {
        uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return uint8_t(v >> (bits - 8));
        if (bits == 0)
            return 0;
        uint32_t wide = v << (8 - bits);
        for (int have = bits; have < 8; have += bits)
            wide |= v << (8 - bits) >> have;
        return uint8_t(wide);
    }
};

// A picture for a block copy: its rows are written right after, so they are
// not cleared first.
SurfacePtr blockPicture(
    int w, int h, int depth, uint16_t paletteCount, uint32_t red, uint32_t green, uint32_t blue)
{
    const uint16_t stride = surface_stride_for(w, depth);
    if (stride == 0)
        return nullptr;
    return Surface::makeForOverwrite(
        uint16_t(w), uint16_t(h), uint8_t(depth), stride, paletteCount, red, green, blue);
}

// Clears what follows a row's pixels up to the next row, so that packed
// blocks do not depend on leftover memory.
void clearPadding(Surface& block, int y, size_t used)
{
    std::memset(block.row(y) + used, 0, block.stride() - used);
}

// Copies the pixels of area as they are into rows stride bytes apart from
// `rows` on, clearing each row's padding.
void copyRows(const PixelBuffer& buffer, const Rect& area, uint8_t* rows, size_t stride)
{
    const int bpp = buffer.bytesPerPixel();
    const size_t used = size_t(area.width()) * size_t(bpp);
    for (int y = 0; y < area.height(); ++y) {
        uint8_t* dst = rows + size_t(y) * stride;
        std::memcpy(dst, buffer.scanLine(area.top + y) + size_t(area.left) * bpp, used);
        std::memset(dst + used, 0, stride - used);
    }
}

} // namespace

SurfacePtr copyBlock24(const PixelBuffer& buffer, const Rect& area, const ScreenFormat& format)
{
    if (!inside(buffer, area))
        return nullptr;
    const int w = area.width(), h = area.height();
    SurfacePtr block = blockPicture(w, h, 24, 0, 0xFF0000, 0xFF00, 0xFF);
    if (!block)
        return nullptr;
    const int bpp = buffer.bytesPerPixel();
    const Channel red(format.redMask), green(format.greenMask), blue(format.blueMask);
    // The usual screen keeps blue, green and red in its pixels' first three
    // bytes: those rows are copied (3 bytes a pixel) or packed (4) directly.
    const bool bgr = format.redMask == 0xFF0000 && format.greenMask == 0xFF00 && format.blueMask == 0xFF;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = buffer.scanLine(area.top + y) + size_t(area.left) * bpp;
        uint8_t* dst = block->row(y);
        clearPadding(*block, y, size_t(w) * 3);
        if (bgr && bpp == 3) {
            std::memcpy(dst, src, size_t(w) * 3);
            continue;
        }
        if (bgr && bpp == 4) {
            // Whole 4-byte pixels are stored 3 bytes apart, each store's
            // fourth byte overwritten by the next pixel; the last pixel
            // stores its 3 bytes alone so that the row's end stays clear.
            int x = 0;
            for (; x + 1 < w; ++x, src += 4, dst += 3)
                std::memcpy(dst, src, 4);
            std::memcpy(dst, src, 3);
            continue;
        }
        for (int x = 0; x < w; ++x, src += bpp, dst += 3) {
            if (bpp == 1) {
                const uint8_t* entry
                    = format.palette.size() >= 1024 ? &format.palette[size_t(*src) * 4] : nullptr;
                dst[0] = entry ? entry[2] : *src;
                dst[1] = entry ? entry[1] : *src;
                dst[2] = entry ? entry[0] : *src;
                continue;
            }
            uint32_t pixel = 0;
            std::memcpy(&pixel, src, size_t(bpp));
            dst[0] = blue(pixel);
            dst[1] = green(pixel);
            dst[2] = red(pixel);
        }
    }
    return block;
}

SurfacePtr copyBlockScreen(const PixelBuffer& buffer, const Rect& area, const ScreenFormat& format)
{
    if (!inside(buffer, area) || buffer.bitsPerPixel() != format.bitsPerPixel)
        return nullptr;
    const int w = area.width(), h = area.height();
    const bool indexed = format.bitsPerPixel == 8;
    SurfacePtr block = blockPicture(w, h, format.bitsPerPixel, indexed ? 256 : 0,
        indexed ? 0 : format.redMask, indexed ? 0 : format.greenMask, indexed ? 0 : format.blueMask);
    if (!block)
        return nullptr;
    if (indexed && format.palette.size() >= 1024)
        for (int i = 0; i < 256; ++i)
            std::memcpy(block->palette() + i * 3, &format.palette[size_t(i) * 4], 3);
    else
        std::memset(block->palette(), 0, block->paletteBytes());
    copyRows(buffer, area, block->row(0), block->stride());
    return block;
}

namespace {

bool packable(const PixelBuffer& buffer, const Rect& area, const ScreenFormat& format, bool screenDepth)
{
    const int depth = buffer.bitsPerPixel();
    return screenDepth && inside(buffer, area) && depth == format.bitsPerPixel
        && (depth == 16 || depth == 24 || depth == 32);
}

// Whether rows of the whole buffer width pack straight from the buffer.
bool rowsPackInPlace(const PixelBuffer& buffer)
{
    return buffer.rowOrder() == RowOrder::TopDown
        && buffer.stride() == surface_stride_for(buffer.width(), buffer.bitsPerPixel());
}

} // namespace

Rect blockArea(const PixelBuffer& buffer, std::span<const Rect> areas, int i, const ScreenFormat& format,
    bool screenDepth)
{
    const Rect area = areas[size_t(i)];
    if (!packable(buffer, area, format, screenDepth) || !rowsPackInPlace(buffer)
        || int64_t(area.width()) * 4 < int64_t(buffer.width()) * 3)
        return area;
    const Rect rows { 0, area.top, buffer.width(), area.bottom };
    for (size_t j = 0; j < areas.size(); ++j)
        if (j != size_t(i) && rows.intersects(areas[j]))
            return area;
    return inside(buffer, rows) ? rows : area;
}

bool takeBlock(rect_item& frame, int i, const PixelBuffer& buffer, const Rect& area,
    const ScreenFormat& format, bool screenDepth, std::vector<uint8_t>& rows)
{
    const int depth = buffer.bitsPerPixel();
    if (!packable(buffer, area, format, screenDepth)) {
        frame.captured[size_t(i)]
            = screenDepth ? copyBlockScreen(buffer, area, format) : copyBlock24(buffer, area, format);
        return frame.captured[size_t(i)] != nullptr;
    }
    const int w = area.width(), h = area.height();
    const uint16_t stride = surface_stride_for(w, depth);
    const size_t bytes = size_t(stride) * size_t(h);
    std::span<const uint8_t> picture;
    if (area.left == 0 && w == buffer.width() && rowsPackInPlace(buffer)) {
        // Whole rows lie in the grabbed picture as the packed one has them.
        picture = { buffer.scanLine(area.top), bytes };
    } else {
        // Other blocks are gathered into memory kept from frame to frame:
        // no fresh picture whose pages the system must first clear.
        if (rows.size() < bytes)
            rows.resize(bytes);
        copyRows(buffer, area, rows.data(), stride);
        picture = { rows.data(), bytes };
    }
    frame.data[size_t(i)] = lossless_encode_rows(picture, uint8_t(depth), uint16_t(w), uint16_t(h), stride,
        format.redMask, format.greenMask, format.blueMask, kCapturePackMethod);
    frame.kinds[size_t(i)] = BLOCK_PACKED;
    return !frame.data[size_t(i)].empty();
}

} // namespace kv

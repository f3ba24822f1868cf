/*
 * Copies captured pixels into a temporary Surface and hands that to lossless_encode. Both entry
 * points check depth and size first, because the casts to 16 bits would otherwise truncate large
 * dimensions. One leaves the stride to surface_create, the other keeps the buffer's own.
 */
#include "core/imaging/pixel_packing.h"

#include <cstring>

namespace kv {

namespace {

bool fitsSurface(const PixelBuffer& pixels)
{
    return pixels.width() <= 0xFFFF && pixels.height() <= 0xFFFF;
}

void copyRows(const PixelBuffer& pixels, Surface& surface)
{
    // Only pixel bytes are copied, since the two strides may differ: 5 pixels of 24 bits take 15
    // bytes of a 16-byte row.
    const size_t rowBytes = size_t(pixels.width()) * size_t(pixels.bytesPerPixel());
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(surface.row(y), pixels.scanLine(y), rowBytes);
}

} // namespace

PackedImage lossless_encode_pixels(const PixelBuffer& pixels, const ScreenPixelFormat& format, uint8_t method)
{
    const int depth = pixels.bitsPerPixel();
    if ((depth != 16 && depth != 24 && depth != 32) || !fitsSurface(pixels))
        return {};
    SurfacePtr surface = surface_create(uint16_t(pixels.width()), uint16_t(pixels.height()), uint8_t(depth),
        0, format.red_mask, format.green_mask, format.blue_mask);
    if (!surface)
        return {};
    copyRows(pixels, *surface);
    return lossless_encode(*surface, method);
}

PackedImage lossless_encode_surface(
    const PixelBuffer& screen, const ScreenPixelFormat& format, const uint8_t* palette, uint8_t method)
{
    const int depth = format.depth;
    if ((depth != 8 && depth != 16 && depth != 24 && depth != 32) || screen.bitsPerPixel() != depth
        || !fitsSurface(screen) || screen.stride() > 0xFFFF)
        return {};
    const bool indexed = depth == 8;
    SurfacePtr surface = Surface::make(uint16_t(screen.width()), uint16_t(screen.height()), uint8_t(depth),
        uint16_t(screen.stride()), indexed ? 256 : 0, indexed ? 0 : format.red_mask,
        indexed ? 0 : format.green_mask, indexed ? 0 : format.blue_mask);
    if (!surface)
        return {};
    if (indexed) {
        const uint8_t* entries = palette ? palette : format.palette.data();
        // Source entries are 4 bytes and stored ones 3, so the flags byte is dropped: entry 2
        // moves from offset 8 to 6.
        for (int i = 0; i < 256; ++i)
            std::memcpy(surface->palette() + i * 3, entries + i * 4, 3);
    }
    // Whole strides, padding included, fit because the surface was made with the same stride.
    for (int y = 0; y < screen.height(); ++y)
        std::memcpy(surface->row(y), screen.scanLine(y), size_t(screen.stride()));
    return lossless_encode(*surface, method);
}

} // namespace kv

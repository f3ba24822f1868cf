/*
 * Draws the DIB the file holds onto a fresh 24-bit bitmap, so one pixel layout reaches the
 * encoder, then wraps that bitmap's memory in a pixel buffer and packs it. An unreadable file or a
 * failed draw ends in an empty image.
 */
#include "core/imaging/bmp_image.h"

#include "core/imaging/bmp_file.h"
#include "core/imaging/pixel_packing.h"
#include "core/imaging/surface_bitmap.h"

#include <cstdlib>

namespace kv {

namespace {

// Lets a pixel buffer read a bitmap's rows in place.
struct BitmapStorage : PixelBuffer::Storage {
    explicit BitmapStorage(std::unique_ptr<Dib> b)
        : bitmap(std::move(b))
    {
    }
    std::unique_ptr<Dib> bitmap;
};

} // namespace

PackedImage bmp_load_file(const std::filesystem::path& path)
{
    auto dib = dib_load_file(path);
    if (!dib)
        return {};
    const int32_t width = dib->header().biWidth;
    const int32_t height = std::abs(dib->header().biHeight);
    auto bitmap = create_dib24(width, height);
    if (!bitmap || !dib_draw(*bitmap, 0, 0, width, height, *dib, 0, 0))
        return {};
    // Both are read before the move below empties bitmap; the storage then owns the Dib the
    // pointer refers to.
    uint8_t* bits = bitmap->bits();
    const int stride = bitmap->stride();
    const PixelBuffer pixels({ width, height }, 24, RowOrder::BottomUp, bits, stride,
        std::make_unique<BitmapStorage>(std::move(bitmap)));
    ScreenPixelFormat rgb24;
    rgb24.depth = 24;
    set_screen_pixel_masks(rgb24, 0xFF0000, 0xFF00, 0xFF);
    return lossless_encode_pixels(pixels, rgb24, PACK_ZLIB);
}

} // namespace kv

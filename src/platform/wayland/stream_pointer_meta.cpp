#include "platform/wayland/stream_pointer_meta.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

#include <atomic>
#include <cstring>

namespace kv {

namespace {

// A header copied out of the producer's memory, read there once: the
// producer may change its bytes at any time, so every check and every use
// after goes to the copy, never back to the shared bytes.
template <class Header> Header copyOnce(const void* shared)
{
    Header copy;
    std::memcpy(&copy, shared, sizeof copy);
    // The compiler may not read the shared bytes again in place of the copy.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return copy;
}

// The pixels of the bitmap whose header (a copy) lies at start, as
// 0xAARRGGBB; none when they do not fit in room bytes from start or the
// format is unknown.
std::optional<std::vector<uint32_t>> bitmapPixels(
    const spa_meta_bitmap& bitmap, const uint8_t* start, size_t room)
{
    const uint32_t w = bitmap.size.width, h = bitmap.size.height;
    if (w == 0 || h == 0 || w > 1024 || h > 1024 || bitmap.stride < int32_t(w * 4))
        return std::nullopt;
    const size_t end = size_t(bitmap.offset) + size_t(bitmap.stride) * (h - 1) + size_t(w) * 4;
    if (bitmap.offset < sizeof(spa_meta_bitmap) || end > room)
        return std::nullopt;
    int r, g, b, a;
    switch (bitmap.format) {
    case SPA_VIDEO_FORMAT_BGRA:
        b = 0, g = 1, r = 2, a = 3;
        break;
    case SPA_VIDEO_FORMAT_RGBA:
        r = 0, g = 1, b = 2, a = 3;
        break;
    case SPA_VIDEO_FORMAT_ARGB:
        a = 0, r = 1, g = 2, b = 3;
        break;
    case SPA_VIDEO_FORMAT_ABGR:
        a = 0, b = 1, g = 2, r = 3;
        break;
    default:
        return std::nullopt;
    }
    const uint8_t* base = start + bitmap.offset;
    std::vector<uint32_t> argb(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = base + size_t(y) * size_t(bitmap.stride);
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            argb[size_t(y) * w + x]
                = uint32_t(p[a]) << 24 | uint32_t(p[r]) << 16 | uint32_t(p[g]) << 8 | p[b];
        }
    }
    return argb;
}

} // namespace

std::optional<StreamPointerMeta> readStreamPointerMeta(const void* data, size_t size)
{
    if (!data || size < sizeof(spa_meta_cursor))
        return std::nullopt;
    const spa_meta_cursor cursor = copyOnce<spa_meta_cursor>(data);
    StreamPointerMeta meta;
    if (!spa_meta_cursor_is_valid(&cursor))
        return meta;
    meta.visible = true;
    meta.position = { cursor.position.x, cursor.position.y };
    meta.hotspot = { cursor.hotspot.x, cursor.hotspot.y };
    // The bitmap starts after the pointer's fields, aligned, inside the region.
    if (cursor.bitmap_offset >= sizeof(spa_meta_cursor) && cursor.bitmap_offset % 4 == 0
        && size_t(cursor.bitmap_offset) + sizeof(spa_meta_bitmap) <= size) {
        const uint8_t* start = static_cast<const uint8_t*>(data) + cursor.bitmap_offset;
        const spa_meta_bitmap bitmap = copyOnce<spa_meta_bitmap>(start);
        // An empty picture: the pointer is hidden.
        if (bitmap.size.width == 0 && bitmap.size.height == 0) {
            meta.visible = false;
            return meta;
        }
        meta.argb = bitmapPixels(bitmap, start, size - cursor.bitmap_offset);
        if (meta.argb)
            meta.size = { int32_t(bitmap.size.width), int32_t(bitmap.size.height) };
    }
    return meta;
}

} // namespace kv

#include "core/imaging/color_reduce.h"

#include "core/imaging/act_palette.h"
#include "core/imaging/color_lookup.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/pixel_masks.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

SurfacePtr widenPalette(const Surface& s)
{
    SurfacePtr out = Surface::make(s.width(), s.height(), 8, surface_stride_for(s.width(), 8), 256,
        s.red_mask(), s.green_mask(), s.blue_mask(), s.paletteForm());
    if (!out)
        return nullptr;
    const int entry = out->paletteEntrySize();
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = out->palette() + size_t(i) * entry;
        e[0] = uint8_t(i), e[1] = uint8_t(2 * i), e[2] = uint8_t(3 * i);
        if (entry == 4)
            e[3] = 255;
    }
    std::memcpy(out->palette(), s.palette(), std::min(s.paletteBytes(), out->paletteBytes()));
    for (int y = 0; y < s.height(); ++y)
        std::memcpy(out->row(y), s.row(y), s.width());
    return out;
}

SurfacePtr toArgb32(const Surface& s, bool opaque)
{
    SurfacePtr out = Surface::make(s.width(), s.height(), 32, uint16_t(std::min(4 * s.width(), 0xFFFF)), 0,
        0xFF00, 0xFF0000, 0xFF000000);
    if (!out)
        return nullptr;
    const PixelMasks m(s.red_mask(), s.green_mask(), s.blue_mask(), s.depth());
    const int bpp = s.bytesPerPixel();
    const bool keepAlpha = s.depth() == 32 && !opaque;
    for (int y = 0; y < s.height(); ++y) {
        const uint8_t* sp = s.row(y);
        uint8_t* dp = out->row(y);
        for (int x = 0; x < s.width(); ++x, sp += bpp, dp += 4) {
            uint32_t v = load_pixel(sp, bpp);
            dp[0] = keepAlpha ? uint8_t(v >> 24) : 255;
            dp[1] = m.red.read(v);
            dp[2] = m.green.read(v);
            dp[3] = m.blue.read(v);
        }
    }
    return out;
}

SurfacePtr toPalette(const Surface& s, bool opaque, const ActPalette& palette)
{
    ColorLookup grid(palette.data(), 256, 8);
    SurfacePtr out = Surface::make(s.width(), s.height(), 8, surface_stride_for(s.width(), 8), 256, 0, 0, 0);
    if (!out)
        return nullptr;
    std::memcpy(out->palette(), palette.data(), palette.size());
    const PixelMasks m(s.red_mask(), s.green_mask(), s.blue_mask(), s.depth());
    const int bpp = s.bytesPerPixel();
    const bool useAlpha = s.depth() == 32 && !opaque;
    bool transparent = false;
    for (int y = 0; y < s.height(); ++y) {
        const uint8_t* sp = s.row(y);
        uint8_t* dp = out->row(y);
        for (int x = 0; x < s.width(); ++x, sp += bpp) {
            uint32_t v = load_pixel(sp, bpp);
            if (useAlpha && (v >> 24) <= 49) {
                dp[x] = 128;
                transparent = true;
            } else {
                dp[x] = grid.find(m.red.read(v), m.green.read(v), m.blue.read(v));
            }
        }
    }
    if (!transparent)
        return out;
    SurfacePtr rgba = Surface::make(s.width(), s.height(), 8, out->stride(), 256, 1, 2, 3);
    if (!rgba)
        return nullptr;
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = rgba->palette() + i * 4;
        e[0] = palette[i * 3], e[1] = palette[i * 3 + 1], e[2] = palette[i * 3 + 2], e[3] = 255;
    }
    std::memset(rgba->palette() + 128 * 4, 0, 4);
    std::memcpy(rgba->pixels(), out->pixels(), size_t(out->stride()) * out->height());
    return rgba;
}

} // namespace

SurfacePtr surface_reduce_colors(const Surface& s, int mode, bool opaque)
{
    return surface_reduce_colors(s, mode, opaque, act_palette_current());
}

SurfacePtr surface_reduce_colors(const Surface& s, int mode, bool opaque, const ActPalette& palette)
{
    if (s.depth() == 8)
        return widenPalette(s);
    if (s.depth() != 16 && s.depth() != 24 && s.depth() != 32)
        return nullptr;
    if (mode == REDUCE_ARGB32)
        return toArgb32(s, opaque);
    if (mode == REDUCE_PALETTE)
        return toPalette(s, opaque, palette);
    return nullptr;
}

int record_is_export_ready(std::span<const uint8_t> record, int mode)
{
    auto h = PackedImageHeader::read(record);
    if (!h || h->method != PACK_ZLIB || record.size() < 128)
        return 0;
    if (h->depth == 8 && h->palette_count == 256)
        return 1;
    if (h->depth == 32 && h->red_mask == 0xFF00 && h->green_mask == 0xFF0000 && h->blue_mask == 0xFF000000
        && mode != REDUCE_PALETTE)
        return 1;
    return 0;
}

} // namespace kv

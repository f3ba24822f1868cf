/*
 * Builds surfaces, each holding its palette, rows and spare bytes in a single block. Both
 * factories go through makeHeader, which checks the format and settles the palette entry size, and
 * only then size the block from those fields. surface_alloc and surface_create work out a padded
 * stride first and hand it to make. A refused format or short memory comes back as null.
 */
#include "core/imaging/surface.h"

#include <algorithm>
#include <new>

namespace kv {

SurfacePtr Surface::makeHeader(uint16_t width, uint16_t height, uint8_t depth, uint16_t stride,
    uint16_t palette_count, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask, PaletteForm form)
{
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return nullptr;
    // Compared in bits, so nothing is lost to a division; the largest product, 65535 × 32, is far
    // below the 32-bit limit.
    if (uint32_t(stride) * 8 < uint32_t(width) * depth)
        return nullptr;
    SurfacePtr s(new (std::nothrow) Surface);
    if (!s)
        return nullptr;
    s->m_depth = depth;
    s->m_paletteCount = palette_count;
    s->m_width = width;
    s->m_height = height;
    s->m_stride = stride;
    s->m_redMask = red_mask;
    s->m_greenMask = green_mask;
    s->m_blueMask = blue_mask;
    // The marker masks overrule the caller's form. This must be settled before unpacked_size() is
    // used, because the entry size is part of that sum.
    s->m_form = (red_mask == 1 && green_mask == 2 && blue_mask == 3) ? PaletteForm::Rgba4 : form;
    return s;
}

SurfacePtr Surface::make(uint16_t width, uint16_t height, uint8_t depth, uint16_t stride,
    uint16_t palette_count, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask, PaletteForm form)
{
    SurfacePtr s
        = makeHeader(width, height, depth, stride, palette_count, red_mask, green_mask, blue_mask, form);
    if (!s)
        return nullptr;
    try {
        s->m_data.assign(s->unpacked_size() + kSpareBytes, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return s;
}

SurfacePtr Surface::makeForOverwrite(uint16_t width, uint16_t height, uint8_t depth, uint16_t stride,
    uint16_t palette_count, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask)
{
    SurfacePtr s = makeHeader(
        width, height, depth, stride, palette_count, red_mask, green_mask, blue_mask, PaletteForm::Rgb3);
    if (!s)
        return nullptr;
    try {
        s->m_data.resize(s->unpacked_size() + kSpareBytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The spare bytes lie outside data(), so a producer filling data() does not reach them.
    // operator== compares the whole block, and leftover memory here would make equal pictures
    // differ.
    std::fill_n(s->m_data.end() - kSpareBytes, kSpareBytes, uint8_t(0));
    return s;
}

uint16_t surface_stride_for(int width, int depth)
{
    if (width < 0)
        return 0;
    // Adding 3 and clearing the two low bits rounds up: 5 pixels of 24 bits take 15 bytes, stride
    // 16. At 32 bits, 16383 pixels give 65532, while 16384 give 65536, which does not fit and
    // returns 0.
    uint64_t stride = (uint64_t(width) * uint64_t(depth) / 8 + 3) & ~uint64_t(3);
    return stride > 0xFFFF ? 0 : uint16_t(stride);
}

SurfacePtr surface_alloc(
    int width, int height, int depth, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask)
{
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF)
        return nullptr;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return nullptr;
    uint16_t stride = surface_stride_for(width, depth);
    // Stride 0 is right for an empty width; with pixels in the row it means that no usable stride
    // exists.
    if (stride == 0 && width > 0)
        return nullptr;
    return Surface::make(uint16_t(width), uint16_t(height), uint8_t(depth), stride, depth == 8 ? 256 : 0,
        red_mask, green_mask, blue_mask);
}

SurfacePtr surface_create(uint16_t width, uint16_t height, uint8_t depth, uint16_t palette_count,
    uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask)
{
    uint16_t stride = surface_stride_for(width, depth);
    if (stride == 0 && width > 0)
        return nullptr;
    return Surface::make(width, height, depth, stride, palette_count, red_mask, green_mask, blue_mask);
}

SurfacePtr surface_copy(const Surface& surface)
{
    try {
        return SurfacePtr(new Surface(surface));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace kv

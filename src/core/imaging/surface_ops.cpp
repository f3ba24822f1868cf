/*
 * Fills, copies and tints rectangles or whole surfaces in place. Fill and blit first cut the
 * rectangle to the surfaces and return when nothing is left, so the row arithmetic after that
 * stays inside the pixels. Blit then picks the cheapest route the two formats allow: whole rows
 * for equal formats, raw indices between 8-bit surfaces, and otherwise pixel by pixel through red,
 * green and blue.
 */
#include "core/imaging/surface_ops.h"

#include "core/imaging/pixel_masks.h"

#include <algorithm>
#include <cstring>

namespace kv {

void surface_fill_rect(Surface& s, int x, int y, int width, int height, uint32_t value)
{
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = std::min(width, int(s.width()) - x);
    height = std::min(height, int(s.height()) - y);
    if (width < 1 || height < 1)
        return;
    const int bpp = s.bytesPerPixel();
    uint8_t* first = s.row(y) + size_t(x) * bpp;
    // A 24-bit surface is cleared to zero here; value is not used.
    if (s.depth() == 24) {
        for (int j = 0; j < height; ++j)
            std::memset(s.row(y + j) + size_t(x) * 3, 0, size_t(width) * 3);
        return;
    }
    // Only the top row is written pixel by pixel. It must be complete before the loop below copies
    // it to the other rows.
    for (int i = 0; i < width; ++i)
        store_pixel(first + size_t(i) * bpp, bpp, value);
    for (int j = 1; j < height; ++j)
        std::memcpy(s.row(y + j) + size_t(x) * bpp, first, size_t(width) * bpp);
}

void surface_blit(Surface& dest, int x, int y, const Surface& src, int sx, int sy, int width, int height)
{
    sx = std::max(sx, 0);
    sy = std::max(sy, 0);
    width = std::min(width, int(src.width()) - sx);
    height = std::min(height, int(src.height()) - sy);
    if (width <= 0 || height <= 0)
        return;
    x = std::max(x, 0);
    y = std::max(y, 0);
    // The size already cut to the source is cut again to the destination: 20 columns at x 90 of a
    // 100-wide surface become 10.
    width = std::min(width, int(dest.width()) - x);
    height = std::min(height, int(dest.height()) - y);
    if (width <= 0 || height <= 0)
        return;

    const int sb = src.bytesPerPixel();
    const int db = dest.bytesPerPixel();
    if (src.depth() == dest.depth() && src.red_mask() == dest.red_mask()
        && src.green_mask() == dest.green_mask() && src.blue_mask() == dest.blue_mask()) {
        // Indices are copied unchanged, so the palette has to come along. It replaces the
        // destination's entries even for a small rectangle, which recolours pixels outside it; the
        // smaller byte count keeps the copy within both palettes.
        if (src.palette_count() > 0)
            std::memcpy(dest.palette(), src.palette(), std::min(src.paletteBytes(), dest.paletteBytes()));
        for (int j = 0; j < height; ++j)
            std::memcpy(
                dest.row(y + j) + size_t(x) * db, src.row(sy + j) + size_t(sx) * sb, size_t(width) * sb);
        return;
    }
    // There is no colour reduction here, so the destination stays as it was.
    if (dest.depth() == 8 && src.depth() != 8)
        return;

    const PixelMasks in(src.red_mask(), src.green_mask(), src.blue_mask(), src.depth());
    const PixelMasks out(dest.red_mask(), dest.green_mask(), dest.blue_mask(), dest.depth());
    const int entry = src.paletteEntrySize();
    for (int j = 0; j < height; ++j) {
        const uint8_t* sp = src.row(sy + j) + size_t(sx) * sb;
        uint8_t* dp = dest.row(y + j) + size_t(x) * db;
        for (int i = 0; i < width; ++i, sp += sb, dp += db) {
            // Reached only when both surfaces are 8-bit with different masks; the indices move
            // over and the destination keeps its own palette.
            if (dest.depth() == 8) {
                *dp = *sp;
                continue;
            }
            uint8_t r, g, b;
            if (src.depth() == 8) {
                if (*sp < src.palette_count()) {
                    const uint8_t* e = src.palette() + size_t(*sp) * entry;
                    r = e[0], g = e[1], b = e[2];
                } else {
                    r = g = b = 0;
                }
            } else {
                uint32_t v = load_pixel(sp, sb);
                r = in.red.read(v), g = in.green.read(v), b = in.blue.read(v);
            }
            store_pixel(dp, db, out.pack(r, g, b));
        }
    }
}

// Tints a premultiplied picture between two colours: a channel at 0 becomes colour_a, one at 255
// colour_b. Byte k of each colour goes with byte k of the pixel, the lowest byte first, and the
// fourth byte must be the alpha, which is left unchanged.
void surface_colorize(Surface& s, uint32_t colour_a, uint32_t colour_b)
{
    if (s.depth() != 32 || s.height() == 0)
        return;
    for (int y = 0; y < s.height(); ++y) {
        uint8_t* p = s.row(y);
        for (int x = 0; x < s.width(); ++x, p += 4) {
            const uint32_t a = p[3];
            for (int k = 0; k < 3; ++k) {
                // Undoes the premultiplication. Alpha 0 would divide by zero, and the limit of 255
                // catches colour bytes larger than their alpha.
                uint32_t c = a == 0 ? 0 : std::min(p[k] * 255u / a, 255u);
                uint32_t ak = (colour_a >> (8 * k)) & 0xFF;
                uint32_t bk = (colour_b >> (8 * k)) & 0xFF;
                // Mixes, then premultiplies again. With alpha 128, byte 64, ak 200 and bk 100: c
                // is 127, the mix 100 + 49 = 149, and the result 74.
                uint32_t v = ((255 - c) * ak / 255 + c * bk / 255) * a / 255;
                p[k] = uint8_t(std::min<uint32_t>(v, 255));
            }
        }
    }
}

} // namespace kv

/*
 * Turns rows of pixels into red, green, blue bytes. Either constructor settles depth, masks and
 * palette once, and convert then reads them for each row. The palette is kept as a pointer, so the
 * surface, format or palette handed in must outlive the object.
 */
#include "core/imaging/rgb_rows.h"

namespace kv {

RgbRows::RgbRows(const Surface& surface)
    : m_depth(surface.depth())
    , m_masks(surface.red_mask(), surface.green_mask(), surface.blue_mask(), surface.depth())
    , m_palette(surface.palette())
    , m_paletteCount(surface.palette_count())
    , m_entrySize(surface.paletteEntrySize())
{
}

// A count of 256 covers each value a byte can hold, so no index reads black here; the entry size
// of 4 steps over the flags.
RgbRows::RgbRows(const ScreenPixelFormat& format, const uint8_t* palette)
    : m_depth(format.depth)
    , m_masks(format.red_mask, format.green_mask, format.blue_mask, format.depth)
    , m_palette(palette ? palette : format.palette.data())
    , m_paletteCount(256)
    , m_entrySize(4)
{
}

void RgbRows::convert(const uint8_t* src, int width, uint8_t* out) const
{
    if (m_depth == 8) {
        for (int x = 0; x < width; ++x, out += 3) {
            const int index = src[x];
            if (index < m_paletteCount) {
                const uint8_t* e = m_palette + index * m_entrySize;
                out[0] = e[0], out[1] = e[1], out[2] = e[2];
            } else {
                out[0] = out[1] = out[2] = 0;
            }
        }
        return;
    }
    const int bytes = m_depth / 8;
    for (int x = 0; x < width; ++x, src += bytes, out += 3) {
        const uint32_t v = load_pixel(src, bytes);
        out[0] = m_masks.red.read(v);
        out[1] = m_masks.green.read(v);
        out[2] = m_masks.blue.read(v);
    }
}

} // namespace kv

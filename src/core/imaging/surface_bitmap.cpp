/*
 * Moves pictures between Surface, whose channels lie where its masks say, and Dib, whose pixels
 * are stored blue, green, red. Towards a bitmap, pixels are looked up in the palette or read
 * through the masks; from a 32-bit bitmap, the four bytes are reversed. The cursor conversion
 * first copies the double-height pointer into a 24-bit bitmap, adjusts it there, and then builds
 * the palette while it writes the indices.
 */
#include "core/imaging/surface_bitmap.h"

#include "core/imaging/packed_image.h"
#include "core/imaging/pixel_masks.h"

#include <algorithm>

namespace kv {

std::unique_ptr<Dib> create_dib24(int32_t width, int32_t height)
{
    return Dib::create(width, height, 24);
}

std::unique_ptr<Dib> surface_to_bitmap(const Surface& s)
{
    auto dib = s.depth() == 32 ? CreateDib32(s.width(), s.height()) : create_dib24(s.width(), s.height());
    if (!dib)
        return nullptr;
    const int sb = s.bytesPerPixel();
    const int db = dib->bitCount() / 8;
    const PixelMasks m(s.red_mask(), s.green_mask(), s.blue_mask(), s.depth());
    const int entry = s.paletteEntrySize();
    for (int y = 0; y < s.height(); ++y) {
        const uint8_t* sp = s.row(y);
        uint8_t* dp = dib->scanLine(y);
        for (int x = 0; x < s.width(); ++x, sp += sb, dp += db) {
            if (s.depth() == 8) {
                // An index past the palette writes nothing, so the pixel stays black as
                // create_dib24 left it.
                if (*sp < s.palette_count()) {
                    const uint8_t* e = s.palette() + size_t(*sp) * entry;
                    dp[0] = e[2], dp[1] = e[1], dp[2] = e[0];
                }
                continue;
            }
            uint32_t v = load_pixel(sp, sb);
            dp[0] = m.blue.read(v);
            dp[1] = m.green.read(v);
            dp[2] = m.red.read(v);
            // The top byte is copied as it stands, outside the masks; it is the alpha when the
            // masks leave it free, as 0xFF, 0xFF00 and 0xFF0000 do.
            if (db == 4)
                dp[3] = uint8_t(v >> 24);
        }
    }
    return dib;
}

SurfacePtr surface_from_bitmap32(const Dib& bitmap)
{
    if (bitmap.bitCount() != 32 || bitmap.width() > 0xFFFF || bitmap.height() > 0xFFFF)
        return nullptr;
    // The masks describe the reversed bytes read as a little-endian value: alpha is the lowest
    // byte, red the second (0xFF00), blue the top one. surface_alloc also refuses widths above
    // 16383, whose stride would not fit.
    SurfacePtr s = surface_alloc(bitmap.width(), bitmap.height(), 32, 0xFF00, 0xFF0000, 0xFF000000);
    if (!s)
        return nullptr;
    for (int y = 0; y < s->height(); ++y) {
        const uint8_t* sp = bitmap.scanLine(y);
        uint8_t* dp = s->row(y);
        for (int x = 0; x < s->width(); ++x, sp += 4, dp += 4) {
            dp[0] = sp[3];
            dp[1] = sp[2];
            dp[2] = sp[1];
            dp[3] = sp[0];
        }
    }
    return s;
}

std::unique_ptr<Dib> record_to_bitmap(std::span<const uint8_t> record)
{
    if (record.empty())
        return nullptr;
    SurfacePtr s = lossless_decode(record);
    return s ? surface_to_bitmap(*s) : nullptr;
}

SurfacePtr surface_from_cursor_mask(const Dib& bitmap, int mode)
{
    const int32_t w = bitmap.width();
    const int32_t h = bitmap.height() / 2;
    if (h < 1 || bitmap.height() % 2 != 0 || w > 0xFFFF)
        return nullptr;
    SurfacePtr s = Surface::make(
        uint16_t(w), uint16_t(h), 8, surface_stride_for(w, 8), 256, 0, 0, 0, Surface::PaletteForm::Rgba4);
    if (!s)
        return nullptr;
    uint8_t* pal = s->palette();
    for (int i = 0; i < 256; ++i) {
        // Filler colours for the entries that append does not reach; a pointer with three colours
        // replaces entries 0 to 2 and keeps the rest.
        pal[i * 4 + 0] = uint8_t(i);
        pal[i * 4 + 1] = uint8_t(255 - i);
        pal[i * 4 + 2] = uint8_t(i);
        pal[i * 4 + 3] = 255;
    }
    // Entry 255 is the transparent one, so append must stay below it.
    pal[255 * 4 + 0] = pal[255 * 4 + 1] = pal[255 * 4 + 2] = pal[255 * 4 + 3] = 0;

    // The pointer as 24-bit colours: 0 bits black, 1 bits white.
    auto rgb = create_dib24(w, bitmap.height());
    if (!rgb)
        return nullptr;
    // The top byte is dropped so that the comparisons with 0xFFFFFF and 0 below look at colour
    // alone.
    for (int32_t y = 0; y < bitmap.height(); ++y)
        for (int32_t x = 0; x < w; ++x)
            rgb->setPixel(x, y, bitmap.pixel(x, y) & 0xFFFFFF);

    // With a fully white AND half, the main loop would make each pixel transparent and the pointer
    // would vanish. Clearing both halves where the XOR half is set turns those pixels into opaque
    // black: AND 0 passes the transparency test and XOR 0 is the colour stored. Pixels with XOR 0
    // keep their white AND value and stay transparent.
    if (mode == 0) {
        bool allInverting = true;
        for (int32_t y = 0; y < h && allInverting; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (rgb->pixel(x, y) != 0xFFFFFF) {
                    allInverting = false;
                    break;
                }
        if (allInverting)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if (rgb->pixel(x, y + h) != 0) {
                        rgb->setPixel(x, y, 0);
                        rgb->setPixel(x, y + h, 0);
                    }
    }

    // Counts the palette entries in use and stops at 254. The first 254 colours get entries 0 to
    // 253; each later one overwrites entry 254, so pixels that already point there take the newest
    // colour. The search below stops before entry 254, which is therefore not matched.
    int filled = 0;
    auto append = [&](uint32_t colour) {
        int index = std::min(filled, 254);
        pal[index * 4 + 0] = uint8_t(colour >> 16);
        pal[index * 4 + 1] = uint8_t(colour >> 8);
        pal[index * 4 + 2] = uint8_t(colour);
        pal[index * 4 + 3] = 255;
        if (filled < 254)
            ++filled;
        return uint8_t(index);
    };
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = s->row(y);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t andPixel = rgb->pixel(x, y);
            uint32_t xorPixel = rgb->pixel(x, y + h);
            if (mode == 0) {
                // A set AND pixel is transparent whatever its XOR value, so inverting pixels of a
                // mixed pointer are not drawn.
                if (andPixel != 0) {
                    out[x] = 255;
                    continue;
                }
                int found = -1;
                for (int i = 0; i < filled; ++i) {
                    const uint8_t* e = pal + i * 4;
                    if (e[0] == uint8_t(xorPixel >> 16) && e[1] == uint8_t(xorPixel >> 8)
                        && e[2] == uint8_t(xorPixel)) {
                        found = i;
                        break;
                    }
                }
                out[x] = found >= 0 ? uint8_t(found) : append(xorPixel);
            } else {
                // The silhouette looks at the XOR half alone. Each opaque pixel appends black
                // without a search; once 254 entries are used, the rest share entry 254, which is
                // black too.
                out[x] = xorPixel == 0 ? 255 : append(0);
            }
        }
    }
    return s;
}

std::unique_ptr<CursorImage> bitmap_region_to_icon(
    const Dib& bitmap, int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto icon = std::make_unique<CursorImage>();
    icon->isIcon = true;
    icon->colour = CreateDib32(width, height);
    icon->mask = Dib::create(width, height, 1);
    if (!icon->colour || !icon->mask)
        return nullptr;
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i) {
            int32_t sx = x + i, sy = y + j;
            // Positions outside the bitmap are skipped, so the region may hang over an edge and
            // the icon still has the full size asked for. Sources of other depths get a zero top
            // byte.
            if (sx >= 0 && sy >= 0 && sx < bitmap.width() && sy < bitmap.height())
                icon->colour->setPixel(
                    i, j, bitmap.bitCount() == 32 ? bitmap.pixel(sx, sy) : bitmap.pixel(sx, sy) & 0xFFFFFF);
        }
    return icon;
}

} // namespace kv

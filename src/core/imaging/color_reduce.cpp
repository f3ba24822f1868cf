/*
 * Converts a picture to a form an export stores, in a new surface. surface_reduce_colors sends
 * 8-bit pictures to palette widening and 16, 24 or 32-bit ones to the ARGB or palette conversion
 * by mode; surface_exact_palette instead builds a table from the picture's own colours and gives
 * up at the 257th. record_is_export_ready recognises packed records already in a suitable form.
 * Direct-colour pixels are read through the source's channel masks, and a surface that cannot be
 * made comes back as null.
 */
#include "core/imaging/color_reduce.h"

#include "core/imaging/act_palette.h"
#include "core/imaging/color_lookup.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/pixel_masks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kv {

namespace {

// Indices stay as they are and only the table grows, so the rows are copied byte for byte and the
// masks and palette form carry over.
SurfacePtr widenPalette(const Surface& s)
{
    SurfacePtr out = Surface::make(s.width(), s.height(), 8, surface_stride_for(s.width(), 8), 256,
        s.red_mask(), s.green_mask(), s.blue_mask(), s.paletteForm());
    if (!out)
        return nullptr;
    const int entry = out->paletteEntrySize();
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = out->palette() + size_t(i) * entry;
        // Entries past the picture's own keep this filler: entry 200 is (200, 400 - 256 = 144, 600
        // - 512 = 88).
        e[0] = uint8_t(i), e[1] = uint8_t(2 * i), e[2] = uint8_t(3 * i);
        if (entry == 4)
            e[3] = 255;
    }
    std::memcpy(out->palette(), s.palette(), std::min(s.paletteBytes(), out->paletteBytes()));
    for (int y = 0; y < s.height(); ++y)
        std::memcpy(out->row(y), s.row(y), s.width());
    return out;
}

// Reads each pixel as one value, then splits it by the masks; the output masks 0xFF00, 0xFF0000
// and 0xFF000000 leave the lowest byte, dp[0], to alpha.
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

// Maps pixels through a grid made for this call, so what its empty cells learn depends on this
// palette and picture alone. Whether any pixel is transparent is only known after the last one,
// which is why the result is first built without alpha and rebuilt with 4-byte entries if needed.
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
            // Alpha 49 becomes index 128, alpha 50 is matched by colour.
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

// The distinct colours of a picture met so far, up to 256, each with its
// index in the order it was first met. Keys are pixel values with only the
// colour bits kept.
class ColourIndex {
public:
    // -1 marks a free slot; a plain zero fill would read as index 0.
    ColourIndex() { m_index.fill(-1); }

    // The colour's index, a new one when it was not met before; -1 when the
    // colour would be the 257th.
    int find(uint32_t key)
    {
        // The top 10 bits of the wrapped product pick the slot: key 1 gives 2654435761 >> 22 =
        // 632. Collisions step to the next slot, 1023 going on to 0. The loop ends because at most
        // 256 of the 1024 slots are ever filled, so a free one is always met.
        for (uint32_t slot = (key * 2654435761u) >> (32 - kBits);; slot = (slot + 1) & (kSlots - 1)) {
            if (m_index[slot] < 0) {
                if (m_count == 256)
                    return -1;
                m_keys[slot] = key;
                m_index[slot] = int16_t(m_count);
                m_order[size_t(m_count)] = key;
                return m_count++;
            }
            if (m_keys[slot] == key)
                return m_index[slot];
        }
    }
    int count() const { return m_count; }
    uint32_t key(int index) const { return m_order[size_t(index)]; }

private:
    static constexpr int kBits = 10;
    static constexpr uint32_t kSlots = 1u << kBits; // a quarter full at most
    std::array<uint32_t, kSlots> m_keys {};
    std::array<int16_t, kSlots> m_index {};
    std::array<uint32_t, 256> m_order {};
    int m_count = 0;
};

} // namespace

// Numbers the colours in one pass into scratch rows and makes the surface only once the count is
// known to fit, so a picture with too many colours costs no surface.
SurfacePtr surface_exact_palette(const Surface& s)
{
    if (s.depth() != 16 && s.depth() != 24 && s.depth() != 32)
        return nullptr;
    const PixelMasks m(s.red_mask(), s.green_mask(), s.blue_mask(), s.depth());
    // Dropping the other bits makes pixels that differ only there count as one colour.
    const uint32_t colourBits = s.red_mask() | s.green_mask() | s.blue_mask();
    const int bpp = s.bytesPerPixel();
    const uint16_t stride = surface_stride_for(s.width(), 8);
    if (stride == 0 && s.width() > 0)
        return nullptr;
    // Most pictures of the export have too many colours, found partway: the
    // indices go to memory of the thread's own that is kept for the next.
    thread_local std::vector<uint8_t> rows;
    // resize does not clear bytes kept from before, so each row below must be written over its
    // full stride.
    rows.resize(size_t(stride) * s.height());
    ColourIndex colours;
    // Runs of one colour are common on screens: the last one is kept at hand.
    uint32_t lastKey = ~uint32_t(0);
    int last = -1;
    for (int y = 0; y < s.height(); ++y) {
        const uint8_t* sp = s.row(y);
        uint8_t* dp = &rows[size_t(y) * stride];
        for (int x = 0; x < s.width(); ++x, sp += bpp) {
            const uint32_t key = load_pixel(sp, bpp) & colourBits;
            // last < 0 forces a lookup for the first pixel, whatever its key.
            if (key != lastKey || last < 0) {
                last = colours.find(key);
                if (last < 0)
                    return nullptr;
                lastKey = key;
            }
            dp[x] = uint8_t(last);
        }
        std::fill(dp + s.width(), dp + stride, uint8_t(0)); // left over from an earlier picture
    }
    if (colours.count() == 0)
        return nullptr;
    SurfacePtr out = Surface::make(
        s.width(), s.height(), 8, stride, uint16_t(colours.count()), 0, 0, 0, Surface::PaletteForm::Rgb3);
    if (!out)
        return nullptr;
    for (int i = 0; i < colours.count(); ++i) {
        uint8_t* e = out->palette() + size_t(i) * 3;
        const uint32_t v = colours.key(i);
        e[0] = m.red.read(v), e[1] = m.green.read(v), e[2] = m.blue.read(v);
    }
    std::memcpy(out->row(0), rows.data(), rows.size());
    return out;
}

SurfacePtr surface_reduce_colors(const Surface& s, int mode, bool opaque)
{
    return surface_reduce_colors(s, mode, opaque, act_palette_current());
}

SurfacePtr surface_reduce_colors(const Surface& s, int mode, bool opaque, const ActPalette& palette)
{
    // Tested before the mode, so an 8-bit picture is widened even for a mode that other depths
    // reject.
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
    if (!h || (h->method != PACK_ZLIB && h->method != PACK_ZLIB_SHORT && h->method != PACK_DEFLATE)
        || record.size() < 128)
        return 0;
    // Holds for REDUCE_PALETTE too, and whatever the masks are.
    if (h->depth == 8 && h->palette_count == 256)
        return 1;
    // A picture of few colours in a table of its own: exact, so ready for
    // every mode but the one that maps colours to the export's palette.
    if (h->depth == 8 && h->palette_count >= 1 && h->palette_count < 256 && h->red_mask == 0
        && h->green_mask == 0 && h->blue_mask == 0 && mode != REDUCE_PALETTE)
        return 1;
    if (h->depth == 32 && h->red_mask == 0xFF00 && h->green_mask == 0xFF0000 && h->blue_mask == 0xFF000000
        && mode != REDUCE_PALETTE)
        return 1;
    return 0;
}

} // namespace kv

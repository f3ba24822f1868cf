// PackedDib: a device-independent bitmap in one block, as the clipboard and
// .bmp files hold it: a 40-byte BITMAPINFOHEADER, the colour table and the
// pixel bits, no file header. A PackedDib is always consistent: every way of
// making one checks the header against the bytes present, so its users may
// rely on the colour table and biSizeImage bytes of bits being there.
//
// Colour count: biClrUsed when not 0, otherwise 2, 16 or 256 for 1, 4 or 8
// bits per pixel and 0 for other bit counts. Colour table: colour count × 4
// bytes (blue, green, red, 0).
#pragma once

#include "platform/bitmap_headers.h"
#include "platform/dib.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kv {

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

class PackedDib {
public:
    // Takes a block (header, colour table, bits). biSizeImage and biClrUsed
    // are filled in when 0. Null unless: biSize 40; width 1 or more; height not
    // 0; 1, 4, 8, 16, 24 or 32 bits per pixel; at most 256 colours for 8 bits
    // or fewer; uncompressed and bit-field images at least the rows'
    // size; and the block long enough for the table and biSizeImage bytes.
    static std::optional<PackedDib> fromBytes(std::vector<uint8_t> block);

    const BitmapInfoHeader& header() const { return m_header; }
    // The whole block, header included.
    std::span<const uint8_t> bytes() const { return m_block; }
    std::span<const uint8_t> colourTable() const;
    std::span<const uint8_t> bitsData() const;

private:
    PackedDib() = default;
    BitmapInfoHeader m_header;
    std::vector<uint8_t> m_block;
};

// Colour count of a header (a biSize of 12 means the OS/2 form, which always
// counts by bit count).
uint32_t dib_color_count(const BitmapInfoHeader& header);
// Colour table bytes: count × 3 for the OS/2 form, × 4 otherwise.
uint64_t dib_palette_size(const BitmapInfoHeader& header);

// Fills biSizeImage (rows × height) and biClrUsed (the colour count) when they
// are 0. False when the image size does not fit 32 bits or a picture of 8 bits
// or fewer announces more than 256 colours.
bool dib_fill_sizes(BitmapInfoHeader& header);

// The DIB's colours as a palette: its colour table; for a 24-bit DIB without
// one, 256 entries (32 × (i mod 8), 32 × ((i div 8) mod 8), 64 × (i div 64)).
// Empty for any other DIB.
std::vector<PaletteEntry> dib_create_palette(const PackedDib& dib);

// The bitmap as an uncompressed DIB of the bit count (0 = the bitmap's own;
// 24 and 32 from any bitmap, 1 from a monochrome one), bottom-up, with a
// black-and-white colour table for 1 bit. Null for another compression or bit
// count.
std::optional<PackedDib> dib_from_bitmap(const Dib& bitmap, uint32_t compression, int bitCount);

// The DIB as a bitmap: a monochrome DIB whose table is black then white stays
// 1-bit; any other becomes 32-bit (alpha from a 32-bit DIB's fourth byte, else
// 0). Run-length DIBs (8 and 4 bits) are expanded; pixels their runs skip
// take colour 0. Null for bit-field DIBs or sizes that picture_too_large
// refuses.
std::unique_ptr<Dib> dib_to_bitmap(const PackedDib& dib);

// Draws the DIB's pixels from (srcX, srcY) (picture coordinates, 0 = top)
// into the 24- or 32-bit target at (x, y), width × height pixels, clipped to
// both. False when the DIB cannot be converted.
bool dib_draw(Dib& target, int32_t x, int32_t y, int32_t width, int32_t height, const PackedDib& dib,
    int32_t srcX, int32_t srcY);

} // namespace kv

/*
 * Turns a block of header, colour table and pixel bits into a checked PackedDib, and converts
 * between that form and Dib. Blocks go through fromBytes, which completes the header's sizes and
 * compares them with the bytes present; the later code indexes the table and bits on the strength
 * of that check. Conversion to a bitmap copies black-and-white rows whole, expands run-length data
 * to palette indices first, or fetches pixels one by one. Drawing converts the whole DIB and then
 * copies the clipped rectangle.
 */
#include "core/imaging/packed_dib.h"

#include "core/imaging/picture_limits.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

bool validBitCount(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Fetches picture pixels of an uncompressed DIB as 0xAARRGGBB (alpha only from
// 32-bit DIBs).
class DibPixels {
public:
    explicit DibPixels(const PackedDib& dib)
        : m_h(dib.header())
        , m_table(dib.colourTable())
        , m_bits(dib.bitsData())
        , m_height(m_h.biHeight < 0 ? -int64_t(m_h.biHeight) : m_h.biHeight)
        , m_rowBytes(m_h.rowBytes())
    {
    }

    uint32_t at(int32_t x, int32_t y) const
    {
        // Picture row 0 is the last row in memory when the height is positive: with 10 rows, y = 0
        // reads memory row 9. A negative height means the rows are stored top first.
        int64_t memRow = m_h.biHeight > 0 ? m_height - 1 - y : y;
        const uint8_t* row = m_bits.data() + uint64_t(memRow) * m_rowBytes;
        switch (m_h.biBitCount) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            return entry((row[x >> 3] >> (7 - (x & 7))) & 1);
        case 4:
            return entry((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
        case 8:
            return entry(row[x]);
        case 16: {
            // 16-bit pixels are read as 5-5-5 and the top bit is ignored. Each part is shifted up
            // without filling its low bits, so 0x7FFF gives 0xF8F8F8, not full white.
            uint32_t v = uint32_t(row[x * 2]) | (uint32_t(row[x * 2 + 1]) << 8);
            uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            return ((r << 3) << 16) | ((g << 3) << 8) | (b << 3);
        }
        case 24: {
            const uint8_t* p = row + size_t(x) * 3;
            return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
        default: {
            const uint8_t* p = row + size_t(x) * 4;
            return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
        }
    }

private:
    uint32_t entry(uint32_t index) const
    {
        // A table may hold fewer colours than the bit count can index (biClrUsed 16 at 8 bits,
        // say); an index past its end reads as black.
        if (size_t(index) * 4 + 4 > m_table.size())
            return 0;
        const uint8_t* e = m_table.data() + index * 4;
        return (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
    }

    // A reference and two views into the PackedDib, which must therefore outlive this object.
    const BitmapInfoHeader& m_h;
    std::span<const uint8_t> m_table;
    std::span<const uint8_t> m_bits;
    int64_t m_height;
    uint64_t m_rowBytes;
};

// Expands a run-length DIB (8 or 4 bits, bottom-up) into one palette index
// per pixel, top row first. Pixels the runs skip keep index 0. The runs are
// read with every count checked; a stream that ends early leaves the rest 0.
std::vector<uint8_t> expandRle(const PackedDib& dib)
{
    // Needs a positive height and a size already found acceptable, both of which dib_to_bitmap
    // checks before it calls.
    const BitmapInfoHeader& h = dib.header();
    const int64_t w = h.biWidth, height = h.biHeight;
    std::vector<uint8_t> out(size_t(w * height), 0);
    auto in = dib.bitsData();
    const bool four = h.biCompression == BI_RLE4;
    size_t i = 0;
    int64_t x = 0, y = 0; // y counts memory rows from the bottom
    auto put = [&](uint8_t index) {
        // A run that passes the right edge is cut there and does not wrap: x keeps counting, and
        // only an end-of-line code sets it back to 0.
        if (x < w && y < height)
            out[size_t((height - 1 - y) * w + x)] = index;
        ++x;
    };
    while (i + 1 < in.size() && y < height) {
        const uint8_t count = in[i], value = in[i + 1];
        i += 2;
        if (count > 0) {
            // In 4-bit data the two halves of the value alternate, high half first: count 5 with
            // value 0x3A gives 3, 10, 3, 10, 3.
            for (int k = 0; k < count; ++k)
                put(four ? uint8_t((k & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 1 >= in.size())
                break;
            // A jump moves right and up by the next two bytes; the pixels passed over keep index
            // 0.
            x += in[i], y += in[i + 1];
            i += 2;
        } else {
            // Literal pixels: 5 of them take 3 bytes at 4 bits. The loop condition left i at most
            // in.size(), so the subtraction below cannot wrap.
            const size_t bytes = four ? (value + 1) / 2 : value;
            if (in.size() - i < bytes)
                break;
            for (int k = 0; k < value; ++k)
                put(four ? uint8_t((k & 1) ? in[i + k / 2] & 15 : in[i + k / 2] >> 4) : in[i + k]);
            // Literal data is padded to an even length, so 3 bytes advance i by 4. If the final
            // pad byte is absent, i ends one past the data and the loop condition stops the
            // reading.
            i += (bytes + 1) & ~size_t(1);
        }
    }
    return out;
}

} // namespace

uint32_t dib_color_count(const BitmapInfoHeader& h)
{
    if (h.biSize != BitmapInfoHeader::kCoreSize && h.biClrUsed != 0)
        return h.biClrUsed;
    switch (h.biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

uint64_t dib_palette_size(const BitmapInfoHeader& h)
{
    // Multiplied in 64 bits, because biClrUsed comes from the data and four times it may not fit
    // 32.
    return uint64_t(dib_color_count(h)) * (h.biSize == BitmapInfoHeader::kCoreSize ? 3 : 4);
}

bool dib_fill_sizes(BitmapInfoHeader& h)
{
    if (h.biSizeImage == 0) {
        uint64_t size = h.minimumImageSize();
        if (size > UINT32_MAX)
            return false;
        h.biSizeImage = uint32_t(size);
    }
    if (h.biClrUsed == 0)
        h.biClrUsed = dib_color_count(h);
    // Above 8 bits the count is not limited here; fromBytes still requires the block to hold the
    // whole table.
    return !(h.biBitCount <= 8 && h.biClrUsed > 256);
}

std::optional<PackedDib> PackedDib::fromBytes(std::vector<uint8_t> block)
{
    auto h = BitmapInfoHeader::read(block);
    if (!h || h->biSize != BitmapInfoHeader::kSize)
        return std::nullopt;
    // INT32_MIN is refused because its negation does not fit an int32_t, and dib_to_bitmap negates
    // negative heights.
    if (h->biWidth < 1 || h->biHeight == 0 || h->biHeight == INT32_MIN || !validBitCount(h->biBitCount))
        return std::nullopt;
    const bool uncompressed = h->biCompression == BI_RGB || h->biCompression == BI_BITFIELDS;
    if (!dib_fill_sizes(*h))
        return std::nullopt;
    // Compressed data is exempt, since its length does not follow from the row size.
    if (uncompressed && h->biSizeImage < h->minimumImageSize())
        return std::nullopt;
    const uint64_t needed = BitmapInfoHeader::kSize + dib_palette_size(*h) + uint64_t(h->biSizeImage);
    if (block.size() < needed)
        return std::nullopt;
    // Bytes after the image are dropped, and the completed header is written back so that bytes()
    // agrees with header().
    block.resize(size_t(needed));
    h->write(block.data());
    PackedDib dib;
    dib.m_header = *h;
    dib.m_block = std::move(block);
    return dib;
}

std::span<const uint8_t> PackedDib::colourTable() const
{
    return std::span<const uint8_t>(m_block).subspan(
        BitmapInfoHeader::kSize, size_t(dib_palette_size(m_header)));
}

std::span<const uint8_t> PackedDib::bitsData() const
{
    return std::span<const uint8_t>(m_block).subspan(
        BitmapInfoHeader::kSize + size_t(dib_palette_size(m_header)), m_header.biSizeImage);
}

std::vector<PaletteEntry> dib_create_palette(const PackedDib& dib)
{
    const BitmapInfoHeader& h = dib.header();
    std::vector<PaletteEntry> out;
    uint32_t count = dib_color_count(h);
    if (count > 0) {
        auto table = dib.colourTable();
        for (uint32_t i = 0; i < count; ++i)
            out.push_back({ table[i * 4 + 2], table[i * 4 + 1], table[i * 4], 0 });
    } else if (h.biBitCount == 24) {
        // The red step changes fastest: i = 77 gives red 32 × 5 = 160, green 32 × 1 = 32 and blue
        // 64 × 1 = 64.
        for (int i = 0; i < 256; ++i)
            out.push_back({ uint8_t(32 * (i % 8)), uint8_t(32 * ((i / 8) % 8)), uint8_t(64 * (i / 64)), 0 });
    }
    return out;
}

std::optional<PackedDib> dib_from_bitmap(const Dib& bitmap, uint32_t compression, int bitCount)
{
    if (compression != BI_RGB)
        return std::nullopt;
    if (bitCount == 0)
        bitCount = bitmap.bitCount();
    if (bitCount != 24 && bitCount != 32 && !(bitCount == 1 && bitmap.bitCount() == 1))
        return std::nullopt;
    BitmapInfoHeader h;
    h.biWidth = bitmap.width();
    h.biHeight = bitmap.height();
    h.biBitCount = uint16_t(bitCount);
    h.biSizeImage = uint32_t(h.minimumImageSize());
    const size_t table = bitCount == 1 ? 8 : 0;
    // Zero filling supplies the black first table entry and the row padding.
    std::vector<uint8_t> block(BitmapInfoHeader::kSize + table + h.biSizeImage, 0);
    h.write(block.data());
    uint8_t* bits = block.data() + BitmapInfoHeader::kSize + table;
    if (bitCount == 1) {
        const uint8_t white[4] = { 255, 255, 255, 0 };
        std::memcpy(block.data() + BitmapInfoHeader::kSize + 4, white, 4);
    }
    if (bitCount == bitmap.bitCount()) {
        // A straight copy is right only while Dib keeps its rows bottom-up with the same row
        // length, as the header written above describes them.
        std::memcpy(bits, bitmap.bits(), std::min<size_t>(bitmap.sizeBytes(), h.biSizeImage));
    } else {
        const int bpp = bitCount / 8;
        const size_t rowBytes = size_t(h.rowBytes());
        for (int32_t y = 0; y < bitmap.height(); ++y) {
            uint8_t* row = bits + size_t(bitmap.height() - 1 - y) * rowBytes;
            for (int32_t x = 0; x < bitmap.width(); ++x) {
                uint32_t v = bitmap.pixel(x, y);
                // Only a 32-bit bitmap has alpha to keep; otherwise the fourth byte is written as
                // 0.
                if (bitmap.bitCount() != 32)
                    v &= 0xFFFFFF;
                uint8_t* p = row + size_t(x) * bpp;
                p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
                if (bpp == 4)
                    p[3] = uint8_t(v >> 24);
            }
        }
    }
    return PackedDib::fromBytes(std::move(block));
}

std::unique_ptr<Dib> dib_to_bitmap(const PackedDib& dib)
{
    const BitmapInfoHeader& h = dib.header();
    const bool rle = (h.biCompression == BI_RLE8 && h.biBitCount == 8)
        || (h.biCompression == BI_RLE4 && h.biBitCount == 4);
    // Run-length data with a negative height is refused, as expandRle places its rows from the
    // bottom up.
    if (h.biCompression != BI_RGB && !(rle && h.biHeight > 0))
        return nullptr;
    const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Checked before anything is allocated: a few bytes of run-length data can announce a huge
    // picture.
    if (h.biWidth < 1 || picture_too_large(uint64_t(h.biWidth), uint64_t(height)))
        return nullptr;
    auto table = dib.colourTable();
    // Other two-colour tables go to 32 bits so that their colours survive.
    const bool mono = h.biBitCount == 1 && table.size() >= 8 && table[0] == 0 && table[1] == 0
        && table[2] == 0 && table[4] == 255 && table[5] == 255 && table[6] == 255;
    auto out = Dib::create(h.biWidth, height, mono ? 1 : 32);
    if (!out)
        return nullptr;
    if (mono && h.biHeight > 0) {
        std::memcpy(out->bits(), dib.bitsData().data(), out->sizeBytes());
        return out;
    }
    if (rle) {
        const std::vector<uint8_t> indices = expandRle(dib);
        auto table = dib.colourTable();
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < h.biWidth; ++x) {
                const size_t e = size_t(indices[size_t(y) * size_t(h.biWidth) + size_t(x)]) * 4;
                // An index past the table leaves the pixel as Dib::create made it.
                if (e + 4 <= table.size())
                    out->setPixel(
                        x, y, (uint32_t(table[e + 2]) << 16) | (uint32_t(table[e + 1]) << 8) | table[e]);
            }
        return out;
    }
    DibPixels pixels(dib);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < h.biWidth; ++x)
            out->setPixel(x, y, pixels.at(x, y));
    return out;
}

bool dib_draw(Dib& target, int32_t x, int32_t y, int32_t width, int32_t height, const PackedDib& dib,
    int32_t srcX, int32_t srcY)
{
    // Converted before any pixel is drawn, so a failure leaves the target untouched. The whole DIB
    // is converted on each call, however small the rectangle.
    auto source = dib_to_bitmap(dib);
    if (!source)
        return false;
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i) {
            int32_t sx = srcX + i, sy = srcY + j, dx = x + i, dy = y + j;
            // Clipping skips pixels without shifting the rest: with srcX = -2 and x = 10, source
            // column 0 lands at target column 12.
            if (sx < 0 || sy < 0 || sx >= source->width() || sy >= source->height())
                continue;
            if (dx < 0 || dy < 0 || dx >= target.width() || dy >= target.height())
                continue;
            uint32_t v = source->pixel(sx, sy);
            // Pixels replace the target's without blending; the fourth byte is carried over only
            // from a 32-bit source.
            target.setPixel(dx, dy, source->bitCount() == 32 ? v : v & 0xFFFFFF);
        }
    return true;
}

} // namespace kv

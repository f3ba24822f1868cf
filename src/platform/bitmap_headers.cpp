/*
 * Converts bitmap file and info headers between little-endian bytes and structs, and works out
 * image sizes from them. Each field is read or written at a fixed offset, so struct padding and
 * the machine's byte order do not matter. The readers return nothing when the input is too short;
 * the writers need room for the whole header.
 */
#include "platform/bitmap_headers.h"

#include <cstdlib>

namespace kv {

std::optional<BitmapFileHeader> BitmapFileHeader::read(std::span<const uint8_t> b)
{
    if (b.size() < kSize)
        return std::nullopt;
    BitmapFileHeader h;
    h.bfType = readLe16(&b[0]);
    h.bfSize = readLe32(&b[2]);
    h.bfReserved1 = readLe16(&b[6]);
    h.bfReserved2 = readLe16(&b[8]);
    h.bfOffBits = readLe32(&b[10]);
    return h;
}

void BitmapFileHeader::write(uint8_t* out) const
{
    writeLe16(out, bfType);
    writeLe32(out + 2, bfSize);
    writeLe16(out + 6, bfReserved1);
    writeLe16(out + 8, bfReserved2);
    writeLe32(out + 10, bfOffBits);
}

std::optional<BitmapInfoHeader> BitmapInfoHeader::read(std::span<const uint8_t> b)
{
    if (b.size() < kSize)
        return std::nullopt;
    BitmapInfoHeader h;
    h.biSize = readLe32(&b[0]);
    h.biWidth = int32_t(readLe32(&b[4]));
    // Signed, since a negative height marks rows stored top first.
    h.biHeight = int32_t(readLe32(&b[8]));
    h.biPlanes = readLe16(&b[12]);
    h.biBitCount = readLe16(&b[14]);
    h.biCompression = readLe32(&b[16]);
    h.biSizeImage = readLe32(&b[20]);
    h.biXPelsPerMeter = int32_t(readLe32(&b[24]));
    h.biYPelsPerMeter = int32_t(readLe32(&b[28]));
    h.biClrUsed = readLe32(&b[32]);
    h.biClrImportant = readLe32(&b[36]);
    return h;
}

std::optional<BitmapInfoHeader> BitmapInfoHeader::readCore(std::span<const uint8_t> b)
{
    if (b.size() < kCoreSize)
        return std::nullopt;
    BitmapInfoHeader h;
    // The short header is widened to the full form, so the size is that of the result, not of the
    // bytes read.
    h.biSize = kSize;
    h.biWidth = readLe16(&b[4]);
    h.biHeight = readLe16(&b[6]);
    h.biPlanes = readLe16(&b[8]);
    h.biBitCount = readLe16(&b[10]);
    // This header has no colour count, so it follows from the depth: 8 bits give 256, 24 bits give
    // 0.
    uint32_t colours = h.biBitCount == 1 ? 2 : h.biBitCount == 4 ? 16 : h.biBitCount == 8 ? 256 : 0;
    h.biClrUsed = colours;
    h.biClrImportant = colours;
    return h;
}

void BitmapInfoHeader::write(uint8_t* out) const
{
    writeLe32(out, biSize);
    writeLe32(out + 4, uint32_t(biWidth));
    writeLe32(out + 8, uint32_t(biHeight));
    writeLe16(out + 12, biPlanes);
    writeLe16(out + 14, biBitCount);
    writeLe32(out + 16, biCompression);
    writeLe32(out + 20, biSizeImage);
    writeLe32(out + 24, uint32_t(biXPelsPerMeter));
    writeLe32(out + 28, uint32_t(biYPelsPerMeter));
    writeLe32(out + 32, biClrUsed);
    writeLe32(out + 36, biClrImportant);
}

uint64_t BitmapInfoHeader::rowBytes() const
{
    uint64_t w = biWidth < 0 ? 0 : uint64_t(biWidth);
    // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, hence 3 words or 12 bytes.
    return ((uint64_t(biBitCount) * w + 31) >> 5) * 4;
}

uint64_t BitmapInfoHeader::minimumImageSize() const
{
    // Widened first, because the lowest 32-bit height has no positive counterpart in 32 bits.
    return rowBytes() * uint64_t(std::llabs(int64_t(biHeight)));
}

} // namespace kv

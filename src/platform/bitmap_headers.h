// The Windows bitmap headers as byte-exact little-endian codecs: the 14-byte
// file header, the 40-byte information header and the 12-byte OS/2 core
// header (read only). Every function works on explicit byte positions; no
// struct is ever laid over a file buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv {

enum BitmapCompression : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

struct BitmapFileHeader {
    static constexpr size_t kSize = 14;
    uint16_t bfType = 0x4D42; // "BM"
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;

    // Null when fewer than 14 bytes are given.
    static std::optional<BitmapFileHeader> read(std::span<const uint8_t> bytes);
    void write(uint8_t* out) const;
};

struct BitmapInfoHeader {
    static constexpr size_t kSize = 40;
    static constexpr size_t kCoreSize = 12;
    uint32_t biSize = kSize;
    int32_t biWidth = 0;
    int32_t biHeight = 0; // positive: bottom-up rows
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;

    // The 40-byte form; null when fewer bytes are given. biSize is taken as
    // read, so callers check it.
    static std::optional<BitmapInfoHeader> read(std::span<const uint8_t> bytes);
    // The 12-byte OS/2 form (size, 16-bit width and height, planes, bit
    // count), converted: every other field 0, biClrUsed and biClrImportant
    // set to the bit count's colour count, biSize 40.
    static std::optional<BitmapInfoHeader> readCore(std::span<const uint8_t> bytes);
    void write(uint8_t* out) const;

    // Bytes of one row of bits, padded to 4 bytes; computed in 64 bits.
    uint64_t rowBytes() const;
    // rowBytes() × |height|.
    uint64_t minimumImageSize() const;
};

// Little-endian helpers shared by the bitmap and image codecs.
inline uint16_t readLe16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void writeLe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void writeLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace kv

#include "platform/dib.h"

#include <new>

namespace kv {

std::unique_ptr<Dib> Dib::create(int32_t width, int32_t height, int bitCount)
{
    if (bitCount != 1 && bitCount != 24 && bitCount != 32)
        return nullptr;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    std::unique_ptr<Dib> dib(new Dib);
    dib->m_width = width;
    dib->m_height = height;
    dib->m_bitCount = bitCount;
    dib->m_stride = int32_t(((int64_t(bitCount) * width + 31) / 32) * 4);
    const size_t bytes = size_t(dib->m_stride) * size_t(height);
    if (bytes > kMaxBytes)
        return nullptr;
    try {
        dib->m_bits.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return dib;
}

uint32_t Dib::pixel(int32_t x, int32_t y) const
{
    const uint8_t* row = scanLine(y);
    switch (m_bitCount) {
    case 1:
        return (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    default: {
        const uint8_t* p = row + size_t(x) * 4;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    }
}

void Dib::setPixel(int32_t x, int32_t y, uint32_t value)
{
    uint8_t* row = scanLine(y);
    switch (m_bitCount) {
    case 1:
        if (value & 0xFFFFFF)
            row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        else
            row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
        break;
    case 24: {
        uint8_t* p = row + size_t(x) * 3;
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
        break;
    }
    default: {
        uint8_t* p = row + size_t(x) * 4;
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
        p[3] = uint8_t(value >> 24);
        break;
    }
    }
}

std::unique_ptr<Dib> CreateDib32(int32_t width, int32_t height)
{
    return Dib::create(width, height, 32);
}

std::unique_ptr<Dib> CopyToDib32(const Dib& bitmap)
{
    auto out = CreateDib32(bitmap.width(), bitmap.height());
    if (!out)
        return nullptr;
    if (bitmap.bitCount() == 32) {
        *out = bitmap;
        return out;
    }
    for (int32_t y = 0; y < bitmap.height(); ++y)
        for (int32_t x = 0; x < bitmap.width(); ++x)
            out->setPixel(x, y, bitmap.pixel(x, y) & 0xFFFFFF);
    return out;
}

std::unique_ptr<Dib> MaskToDib32(const Dib& bitmap, uint8_t alpha)
{
    auto out = CopyToDib32(bitmap);
    if (!out)
        return nullptr;
    uint8_t* p = out->bits();
    for (size_t i = 0; i < out->sizeBytes(); i += 4) {
        bool zero = (p[i] | p[i + 1] | p[i + 2] | p[i + 3]) == 0;
        p[i] = p[i + 1] = p[i + 2] = 0;
        p[i + 3] = zero ? alpha : 0;
    }
    return out;
}

} // namespace kv

// Dib: a device-independent bitmap in memory, the stand-in for a Windows DIB
// section or device bitmap. The object owns its pixel buffer. Rows are
// bottom-up as in a DIB section: memory row 0 is the bottom row of the
// picture; use scanLine(y) for picture row y counted from the top. Rows are
// padded to 4 bytes.
//
// Bit counts: 1 (monochrome; bit value 0 is black, 1 is white, most
// significant bit first), 24 (bytes blue, green, red) and 32 (bytes blue,
// green, red, alpha). A Dib is a plain value: copying copies the pixels. Any
// thread may use a Dib it holds; a Dib is not synchronised.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class Dib {
public:
    // Largest width or height accepted.
    static constexpr int32_t kMaxSide = 32767;
    // Largest pixel buffer accepted (1 GiB).
    static constexpr size_t kMaxBytes = size_t(1) << 30;

    // A new bitmap with all bits 0 (black, alpha 0). Null for a bit count
    // other than 1, 24 or 32, a width or height below 1 or above kMaxSide, a
    // buffer above kMaxBytes, or short memory.
    static std::unique_ptr<Dib> create(int32_t width, int32_t height, int bitCount);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int bitCount() const { return m_bitCount; }
    // Bytes per row: ((bitCount × width + 31) / 32) × 4.
    int32_t stride() const { return m_stride; }

    // The first memory row, which is the bottom row of the picture.
    uint8_t* bits() { return m_bits.data(); }
    const uint8_t* bits() const { return m_bits.data(); }
    size_t sizeBytes() const { return m_bits.size(); }

    // Picture row y, 0 being the top row. y must be in [0, height).
    uint8_t* scanLine(int32_t y) { return m_bits.data() + size_t(m_height - 1 - y) * size_t(m_stride); }
    const uint8_t* scanLine(int32_t y) const
    {
        return m_bits.data() + size_t(m_height - 1 - y) * size_t(m_stride);
    }

    // The pixel at picture position (x, y) as 0x00RRGGBB plus alpha in the top
    // byte for 32 bits; monochrome pixels read as 0 or 0xFFFFFF. No bounds check
    // beyond the caller's contract (0 ≤ x < width, 0 ≤ y < height).
    uint32_t pixel(int32_t x, int32_t y) const;
    // Writes a pixel given like pixel() returns it; a monochrome pixel becomes
    // white when any colour bit is set.
    void setPixel(int32_t x, int32_t y, uint32_t value);

    friend bool operator==(const Dib&, const Dib&) = default;

private:
    Dib() = default;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_bitCount = 0;
    int32_t m_stride = 0;
    std::vector<uint8_t> m_bits;
};

// A 32-bit bitmap of the size, all bits 0; its stride is always 4 × width.
// Null when the size cannot be made. The caller owns it.
std::unique_ptr<Dib> CreateDib32(int32_t width, int32_t height);

// A new 32-bit bitmap with the picture of the bitmap drawn into it: monochrome
// pixels become 0 (black) or 0x00FFFFFF (white), 24-bit pixels take alpha 0,
// 32-bit pixels are copied with their alpha.
std::unique_ptr<Dib> CopyToDib32(const Dib& bitmap);

// Like CopyToDib32, then each pixel whose 32-bit value is 0 becomes
// alpha × 2^24 (black with that alpha) and every other pixel becomes 0.
std::unique_ptr<Dib> MaskToDib32(const Dib& bitmap, uint8_t alpha);

} // namespace kv

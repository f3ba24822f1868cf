// Surface: an uncompressed picture of the image library.
//
// Header fields: depth (8, 16, 24 or 32 bits per pixel), palette_count,
// width, height, stride (bytes from one row to the next, at least
// width × depth / 8) and the red, green and blue masks. The data block holds
// the palette, then height rows of stride bytes, top row first, then 4 spare
// bytes (so a 24-bit pixel may be fetched as a 32-bit word). The palette and
// rows are contiguous: data() is exactly what a PackedImage packs.
//
// Palette entries are 3 bytes (red, green, blue), or 4 bytes (red, green,
// blue, alpha) when the masks are exactly 1, 2, 3 (the marker of the colour
// reduction with transparency) or when a producer asks for the 4-byte form
// (the cursor-mask conversion, whose result is never packed).
//
// Pixels of 16, 24 and 32 bits are little-endian values; a channel is the
// value masked and shifted down to the mask's lowest set bit. 8-bit pixels are
// palette indices and carry masks 0 (or the 1, 2, 3 marker). A 32-bit image
// keeps alpha in the bits no mask covers.
//
// Ownership: whoever receives a SurfacePtr owns the picture; nothing is
// shared. A Surface is not synchronised; any one thread may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kv {

class Surface;
using SurfacePtr = std::unique_ptr<Surface>;

class Surface {
public:
    // Bytes of the original in-memory header; block_size() counts it so that
    // sizes handed to callers match the stored records (a surface block of a
    // PackedImage is unpacked_size + 28).
    static constexpr size_t kHeaderSize = 24;
    static constexpr size_t kSpareBytes = 4;

    enum class PaletteForm { Rgb3, Rgba4 };

    // A zeroed surface. The palette form is Rgba4 when the masks are 1, 2, 3,
    // else the given form. Null when depth is not 8, 16, 24 or 32, when stride
    // is below width × depth / 8, or when memory is short.
    static SurfacePtr make(uint16_t width, uint16_t height, uint8_t depth, uint16_t stride,
        uint16_t palette_count, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask,
        PaletteForm form = PaletteForm::Rgb3);
    // The same, but the palette and rows are left as the memory came (only
    // the spare bytes are zeroed): for a producer that writes every byte of
    // them, padding included, at once. Saves clearing a picture that is
    // overwritten, which costs as much as the copy into it.
    static SurfacePtr makeForOverwrite(uint16_t width, uint16_t height, uint8_t depth, uint16_t stride,
        uint16_t palette_count, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);

    Surface(const Surface&) = default;
    Surface& operator=(const Surface&) = default;

    uint8_t depth() const { return m_depth; }
    uint16_t palette_count() const { return m_paletteCount; }
    uint16_t width() const { return m_width; }
    uint16_t height() const { return m_height; }
    uint16_t stride() const { return m_stride; }
    uint32_t red_mask() const { return m_redMask; }
    uint32_t green_mask() const { return m_greenMask; }
    uint32_t blue_mask() const { return m_blueMask; }

    int bytesPerPixel() const { return m_depth / 8; }
    PaletteForm paletteForm() const { return m_form; }
    int paletteEntrySize() const { return m_form == PaletteForm::Rgba4 ? 4 : 3; }
    size_t paletteBytes() const { return size_t(m_paletteCount) * size_t(paletteEntrySize()); }
    // Palette plus rows: the bytes a PackedImage packs.
    size_t unpacked_size() const { return paletteBytes() + size_t(m_stride) * m_height; }
    // Header, palette, rows and spare bytes.
    size_t block_size() const { return kHeaderSize + unpacked_size() + kSpareBytes; }

    // Palette then rows; data().size() == unpacked_size().
    std::span<uint8_t> data() { return { m_data.data(), unpacked_size() }; }
    std::span<const uint8_t> data() const { return { m_data.data(), unpacked_size() }; }
    uint8_t* palette() { return m_data.data(); }
    const uint8_t* palette() const { return m_data.data(); }
    uint8_t* pixels() { return m_data.data() + paletteBytes(); }
    const uint8_t* pixels() const { return m_data.data() + paletteBytes(); }
    // Row y, 0 being the top row; the 4 spare bytes follow the last row.
    uint8_t* row(int y) { return pixels() + size_t(y) * m_stride; }
    const uint8_t* row(int y) const { return pixels() + size_t(y) * m_stride; }

    friend bool operator==(const Surface&, const Surface&) = default;

private:
    Surface() = default;

    uint8_t m_depth = 0;
    uint16_t m_paletteCount = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint16_t m_stride = 0;
    uint32_t m_redMask = 0;
    uint32_t m_greenMask = 0;
    uint32_t m_blueMask = 0;
    PaletteForm m_form = PaletteForm::Rgb3;
    // Leaves new bytes uninitialised on resize(); assign() still fills.
    template <class T> struct DefaultInitAllocator : std::allocator<T> {
        template <class U> struct rebind {
            using other = DefaultInitAllocator<U>;
        };
        DefaultInitAllocator() = default;
        template <class U> DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept { }
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... A> void construct(U* p, A&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
        }
    };

    static SurfacePtr makeHeader(uint16_t width, uint16_t height, uint8_t depth, uint16_t stride,
        uint16_t palette_count, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask, PaletteForm form);

    std::vector<uint8_t, DefaultInitAllocator<uint8_t>> m_data; // palette, rows, spare bytes
};

// width × depth / 8 rounded up to a multiple of 4, or 0 when that does not fit
// the 16-bit stride field.
uint16_t surface_stride_for(int width, int depth);

// A new surface with rows padded to 4 bytes; 8-bit surfaces get 256 palette
// entries, others none. Contents are zero. Null for another depth, a stride
// that does not fit 16 bits, or short memory.
SurfacePtr surface_alloc(
    int width, int height, int depth, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);

// Like surface_alloc with the caller's palette count; a 32-bit surface's stride
// is 4 × width. Null for a depth other than 8, 16, 24 or 32.
SurfacePtr surface_create(uint16_t width, uint16_t height, uint8_t depth, uint16_t palette_count,
    uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);

// An identical copy, spare bytes included.
SurfacePtr surface_copy(const Surface& surface);

} // namespace kv

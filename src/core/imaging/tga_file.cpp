/*
 * Turns true-colour TGA data into an upright surface with red first. The decoder checks the header
 * and the least possible data size before it allocates, then feeds pixels one at a time to a
 * writer from either the raw or the run-length loop. The writer alone handles row order and
 * channel swapping, so both loops just walk the input. Premultiplying comes last, once the alpha
 * values are final.
 */
#include "core/imaging/tga_file.h"

#include "core/imaging/image_file.h"
#include "core/imaging/picture_limits.h"
#include "core/imaging/premultiply.h"
#include "platform/bitmap_headers.h"

#include <algorithm>

namespace kv {

namespace {

constexpr size_t kHeaderSize = 18;
constexpr int kMaxRun = 128;

// Writes pixels in file order (the file's first row is the picture's bottom
// row unless the descriptor says top-down), turning blue, green, red (alpha)
// into red, green, blue (alpha).
class PixelWriter {
public:
    // The surface needs at least one row, since the first row's address is taken here; tga_decode
    // refuses zero sizes beforehand.
    PixelWriter(Surface& surface, bool topDown)
        : m_surface(surface)
        , m_bytes(surface.bytesPerPixel())
        , m_topDown(topDown)
        , m_remaining(size_t(surface.width()) * surface.height())
    {
        startRow();
    }

    size_t remaining() const { return m_remaining; }

    // Call only while remaining() is above 0, with as many readable bytes as the surface has per
    // pixel.
    void put(const uint8_t* bgra)
    {
        m_out[0] = bgra[2];
        m_out[1] = bgra[1];
        m_out[2] = bgra[0];
        if (m_bytes == 4)
            m_out[3] = bgra[3];
        m_out += m_bytes;
        --m_remaining;
        // No row is started after the last pixel; for a bottom-up picture that would ask for row
        // -1.
        if (++m_x == m_surface.width() && m_remaining > 0) {
            ++m_fileRow;
            startRow();
        }
    }

private:
    void startRow()
    {
        m_x = 0;
        // In a bottom-up picture of height 3, file rows 0, 1, 2 land in surface rows 2, 1, 0.
        m_out = m_surface.row(m_topDown ? m_fileRow : m_surface.height() - 1 - m_fileRow);
    }

    Surface& m_surface;
    int m_bytes;
    bool m_topDown;
    size_t m_remaining;
    int m_fileRow = 0;
    int m_x = 0;
    uint8_t* m_out = nullptr;
};

void clearFaintAlpha(Surface& s)
{
    for (int y = 0; y < s.height(); ++y) {
        uint8_t* p = s.row(y);
        for (int x = 0; x < s.width(); ++x, p += 4) {
            // Runs before the white test, so a white pixel of alpha 3 drops to 0 and turns black
            // in the same pass.
            if (p[3] <= 4)
                p[3] = 0;
            if (p[3] == 0 && p[0] == 255 && p[1] == 255 && p[2] == 255)
                p[0] = p[1] = p[2] = 0;
        }
    }
}

} // namespace

SurfacePtr tga_decode(std::span<const uint8_t> file)
{
    if (file.size() < kHeaderSize)
        return nullptr;
    const uint8_t idLength = file[0];
    const uint8_t colourMapType = file[1];
    const uint8_t imageType = file[2];
    const uint16_t width = readLe16(&file[12]);
    const uint16_t height = readLe16(&file[14]);
    const uint8_t depth = file[16];
    const bool topDown = (file[17] & 0x20) != 0;
    if (colourMapType != 0 || (imageType != 2 && imageType != 10) || (depth != 24 && depth != 32))
        return nullptr;
    if (width == 0 || height == 0 || picture_too_large(width, height) || file.size() < kHeaderSize + idLength)
        return nullptr;

    const size_t bytes = depth / 8;
    const std::span<const uint8_t> data = file.subspan(kHeaderSize + idLength);
    const uint64_t pixels = uint64_t(width) * height;
    // The least data that can hold the picture: every pixel for type 2, one
    // packet per run of up to 128 pixels for type 10.
    const uint64_t fits = imageType == 2 ? data.size() / bytes : data.size() / (1 + bytes) * kMaxRun;
    // For 1000 pixels of 24 bits, type 2 needs 3000 bytes, while type 10 passes from 32 bytes (8
    // packets × 128 = 1024). The second test keeps the stride within the 16 bits it is cast to
    // below: at most 21845 pixels across at 24 bits, 16383 at 32.
    if (pixels > fits || uint32_t(width) * bytes > 0xFFFF)
        return nullptr;

    SurfacePtr surface
        = Surface::make(width, height, depth, uint16_t(width * bytes), 0, 0xFF, 0xFF00, 0xFF0000);
    if (!surface)
        return nullptr;
    PixelWriter out(*surface, topDown);
    size_t pos = 0;
    if (imageType == 2) {
        // Needs no bounds check, as the size test above already proved that every pixel is
        // present.
        for (; out.remaining() > 0; pos += bytes)
            out.put(&data[pos]);
        if (depth == 32)
            clearFaintAlpha(*surface);
    } else {
        // Packets run on across row ends; a run is cut at the last pixel.
        while (out.remaining() > 0) {
            if (pos >= data.size())
                return nullptr;
            const uint8_t packet = data[pos++];
            // The low seven bits hold the count less one: 0x82 repeats one pixel 3 times, 0x02 is
            // followed by 3 separate pixels.
            const size_t count = std::min<size_t>((packet & 0x7F) + 1, out.remaining());
            const bool repeat = (packet & 0x80) != 0;
            const size_t needed = repeat ? bytes : count * bytes;
            // pos cannot exceed the data size here, so the unsigned subtraction does not wrap.
            if (data.size() - pos < needed)
                return nullptr;
            for (size_t i = 0; i < count; ++i)
                out.put(&data[pos + (repeat ? 0 : i * bytes)]);
            pos += needed;
        }
    }
    // Must follow clearFaintAlpha, which looks for white in colours not yet scaled by alpha.
    if (depth == 32)
        premultiply_alpha(*surface);
    return surface;
}

PackedImage tga_load_file(const std::filesystem::path& path)
{
    return image_load_file(path, tga_decode);
}

} // namespace kv

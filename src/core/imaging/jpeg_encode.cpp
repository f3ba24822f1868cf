#include "core/imaging/jpeg_encode.h"

#include "core/imaging/jpeg_handles.h"
#include "core/imaging/rgb_rows.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace kv {

namespace {

// Gives the encoder row y (0 = top) of the picture, in the colour order the
// encoder was told.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual const uint8_t* row(int y) = 0;
};

std::vector<uint8_t> encode(int width, int height, J_COLOR_SPACE order, int quality, RowSource& source)
{
    if (width <= 0 || height <= 0)
        return {};
    JpegCompressor c;
    jpeg_compress_struct* info = &c.info;
    unsigned char** output = &c.output;
    unsigned long* outputSize = &c.outputSize;
    const bool ran = jpeg_guarded(c.errors, [&] {
        jpeg_create_compress(info);
        jpeg_mem_dest(info, output, outputSize);
        info->image_width = JDIMENSION(width);
        info->image_height = JDIMENSION(height);
        info->input_components = 3;
        info->in_color_space = order;
        jpeg_set_defaults(info);
        info->dct_method = JDCT_FLOAT;
        jpeg_set_quality(info, std::clamp(quality, 0, 100), TRUE);
        jpeg_start_compress(info, TRUE);
        while (info->next_scanline < info->image_height) {
            // libjpeg does not write through the row pointer.
            JSAMPROW row = const_cast<JSAMPROW>(source.row(int(info->next_scanline)));
            jpeg_write_scanlines(info, &row, 1);
        }
        jpeg_finish_compress(info);
    });
    if (!ran || !c.output)
        return {};
    return std::vector<uint8_t>(c.output, c.output + c.outputSize);
}

// Rows converted to red, green, blue through one buffer.
class ConvertedRows : public RowSource {
public:
    template <class RowAt>
    ConvertedRows(const RgbRows& rgb, int width, RowAt rowAt)
        : m_rgb(rgb)
        , m_width(width)
        , m_rowAt(std::move(rowAt))
        , m_buffer(size_t(width) * 3)
    {
    }
    const uint8_t* row(int y) override
    {
        m_rgb.convert(m_rowAt(y), m_width, m_buffer.data());
        return m_buffer.data();
    }

private:
    const RgbRows& m_rgb;
    int m_width;
    std::function<const uint8_t*(int)> m_rowAt;
    std::vector<uint8_t> m_buffer;
};

class BufferRows : public RowSource {
public:
    explicit BufferRows(const PixelBuffer& pixels)
        : m_pixels(pixels)
    {
    }
    const uint8_t* row(int y) override { return m_pixels.scanLine(y); }

private:
    const PixelBuffer& m_pixels;
};

bool validDepth(int depth)
{
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

} // namespace

std::vector<uint8_t> jpeg_encode(const Surface& surface, int quality)
{
    const RgbRows rgb(surface);
    ConvertedRows rows(rgb, surface.width(), [&](int y) { return surface.row(y); });
    return encode(surface.width(), surface.height(), JCS_RGB, quality, rows);
}

std::vector<uint8_t> jpeg_encode_dib(const PixelBuffer& pixels, int quality)
{
    if (pixels.bitsPerPixel() != 24)
        return {};
    BufferRows rows(pixels);
    return encode(pixels.width(), pixels.height(), JCS_EXT_BGR, quality, rows);
}

std::vector<uint8_t> jpeg_encode_surface(
    const PixelBuffer& screen, const ScreenPixelFormat& format, int quality, const uint8_t* palette)
{
    if (!validDepth(format.depth) || screen.bitsPerPixel() != format.depth)
        return {};
    const RgbRows rgb(format, palette);
    ConvertedRows rows(rgb, screen.width(), [&](int y) { return screen.scanLine(y); });
    return encode(screen.width(), screen.height(), JCS_RGB, quality, rows);
}

} // namespace kv

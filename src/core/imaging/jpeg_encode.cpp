#include "core/imaging/jpeg_encode.h"

#include "core/imaging/jpeg_handles.h"
#include "core/imaging/rgb_rows.h"

#include <algorithm>

namespace kv {

namespace {

// Rows handed to libjpeg per call.
constexpr int kRowBatch = 16;

// Gives the encoder rows of the picture (0 = top) in the colour order the
// encoder was told.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Points out[0], out[1], … at rows y, y + 1, … and returns how many it
    // gave: at least 1, at most count (which is at most kRowBatch). The rows
    // stay valid until the next call.
    virtual int rows(int y, int count, JSAMPROW* out) = 0;
};

std::vector<uint8_t> encodeJpeg(int width, int height, J_COLOR_SPACE order, int quality, RowSource& source)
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
        info->input_components = order == JCS_EXT_BGRX ? 4 : 3;
        info->in_color_space = order;
        jpeg_set_defaults(info);
        info->dct_method = JDCT_FLOAT;
        jpeg_set_quality(info, std::clamp(quality, 0, 100), TRUE);
        jpeg_start_compress(info, TRUE);
        JSAMPROW batch[kRowBatch];
        while (info->next_scanline < info->image_height) {
            const int y = int(info->next_scanline);
            const int given = source.rows(y, std::min(kRowBatch, height - y), batch);
            jpeg_write_scanlines(info, batch, JDIMENSION(given));
        }
        jpeg_finish_compress(info);
    });
    if (!ran || !c.output)
        return {};
    return std::vector<uint8_t>(c.output, c.output + c.outputSize);
}

// The colour space in which libjpeg reads pixels of this depth and these masks
// as they are stored, or JCS_UNKNOWN when they must be converted first.
J_COLOR_SPACE storedOrder(int depth, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask)
{
    if (red_mask != 0xFF0000 || green_mask != 0xFF00 || blue_mask != 0xFF)
        return JCS_UNKNOWN;
    return depth == 24 ? JCS_EXT_BGR : depth == 32 ? JCS_EXT_BGRX : JCS_UNKNOWN;
}

// The picture's rows as they are stored.
template <class RowAt> class StoredRows : public RowSource {
public:
    explicit StoredRows(RowAt rowAt)
        : m_rowAt(rowAt)
    {
    }
    int rows(int y, int count, JSAMPROW* out) override
    {
        // libjpeg does not write through the row pointers.
        for (int i = 0; i < count; ++i)
            out[i] = const_cast<JSAMPROW>(m_rowAt(y + i));
        return count;
    }

private:
    RowAt m_rowAt;
};

// Rows converted to red, green, blue through one buffer.
template <class RowAt> class ConvertedRows : public RowSource {
public:
    ConvertedRows(const RgbRows& rgb, int width, RowAt rowAt)
        : m_rgb(rgb)
        , m_width(width)
        , m_rowAt(rowAt)
        , m_buffer(size_t(width) * 3)
    {
    }
    int rows(int y, int, JSAMPROW* out) override
    {
        m_rgb.convert(m_rowAt(y), m_width, m_buffer.data());
        out[0] = m_buffer.data();
        return 1;
    }

private:
    const RgbRows& m_rgb;
    int m_width;
    RowAt m_rowAt;
    std::vector<uint8_t> m_buffer;
};

// Pixels in the usual byte order go to libjpeg as they stand (it converts
// them itself, giving the same stream); any other format through rgb.
template <class RowAt>
std::vector<uint8_t> encodePixels(
    int width, int height, J_COLOR_SPACE stored, const RgbRows& rgb, int quality, RowAt rowAt)
{
    if (stored != JCS_UNKNOWN) {
        StoredRows<RowAt> rows(rowAt);
        return encodeJpeg(width, height, stored, quality, rows);
    }
    ConvertedRows<RowAt> rows(rgb, width, rowAt);
    return encodeJpeg(width, height, JCS_RGB, quality, rows);
}

bool validDepth(int depth)
{
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

} // namespace

std::vector<uint8_t> jpeg_encode(const Surface& surface, int quality)
{
    const J_COLOR_SPACE stored
        = storedOrder(surface.depth(), surface.red_mask(), surface.green_mask(), surface.blue_mask());
    return encodePixels(surface.width(), surface.height(), stored, RgbRows(surface), quality,
        [&](int y) { return surface.row(y); });
}

std::vector<uint8_t> jpeg_encode_dib(const PixelBuffer& pixels, int quality)
{
    if (pixels.bitsPerPixel() != 24)
        return {};
    StoredRows rows([&](int y) { return pixels.scanLine(y); });
    return encodeJpeg(pixels.width(), pixels.height(), JCS_EXT_BGR, quality, rows);
}

std::vector<uint8_t> jpeg_encode_surface(
    const PixelBuffer& screen, const ScreenPixelFormat& format, int quality, const uint8_t* palette)
{
    if (!validDepth(format.depth) || screen.bitsPerPixel() != format.depth)
        return {};
    const J_COLOR_SPACE stored
        = storedOrder(format.depth, format.red_mask, format.green_mask, format.blue_mask);
    return encodePixels(screen.width(), screen.height(), stored, RgbRows(format, palette), quality,
        [&](int y) { return screen.scanLine(y); });
}

std::string JpegEncoderName()
{
#ifdef LIBJPEG_TURBO_VERSION_NUMBER
    return "libjpeg " + std::to_string(JPEG_LIB_VERSION) + " turbo "
        + std::to_string(LIBJPEG_TURBO_VERSION_NUMBER);
#else
    return "libjpeg " + std::to_string(JPEG_LIB_VERSION);
#endif
}

} // namespace kv

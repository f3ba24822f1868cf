#include "core/imaging/jpeg_decode.h"

#include "core/imaging/image_file.h"
#include "core/imaging/jpeg_handles.h"
#include "core/imaging/picture_limits.h"
#include "core/imaging/surface_bitmap.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kv {

namespace {

// Rows asked of libjpeg per call.
constexpr JDIMENSION kRowBatch = 16;

// Where decoded rows go: made once the size is known, then filled row by row
// (0 = top), every row completely. Bytes are blue, green, red.
class RowTarget {
public:
    virtual ~RowTarget() = default;
    virtual bool begin(JDIMENSION width, JDIMENSION height) = 0;
    virtual uint8_t* row(JDIMENSION y) = 0;
};

bool decodeInto(std::span<const uint8_t> data, RowTarget& target)
{
    if (data.empty())
        return false;
    JpegDecompressor d;
    jpeg_decompress_struct* info = &d.info;
    bool ok = false;
    const bool ran = jpeg_guarded(d.errors, [&] {
        jpeg_create_decompress(info);
        jpeg_limit_decompressor(d);
        // jpeg_mem_src answers a read past the end with an end-of-image marker.
        jpeg_mem_src(info, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(info, TRUE);
        if (picture_too_large(info->image_width, info->image_height))
            return;
        // Only what converts to three bytes; libjpeg refuses the rest in
        // jpeg_start_decompress.
        if (info->jpeg_color_space != JCS_GRAYSCALE && info->jpeg_color_space != JCS_YCbCr
            && info->jpeg_color_space != JCS_RGB)
            return;
        info->out_color_space = JCS_EXT_BGR;
        info->dct_method = JDCT_FLOAT;
        info->do_fancy_upsampling = FALSE;
        jpeg_start_decompress(info);
        // The data of a picture of one scan ended before its first row: no
        // picture, only the size a header announced.
        const bool oneScan = !jpeg_has_multiple_scans(info);
        if (oneScan && d.errors.dataRanOut)
            return;
        if (info->output_components != 3 || !target.begin(info->output_width, info->output_height))
            return;
        JSAMPROW batch[kRowBatch];
        while (info->output_scanline < info->output_height) {
            const JDIMENSION y = info->output_scanline;
            // Where the data of a picture of one scan ended, the rows left
            // are grey, as libjpeg would make them, but without running its
            // decoder over as many rows as the header announced (a hundred
            // bytes can announce a hundred million pixels). (A picture of
            // several scans was read whole before its first row.)
            if (oneScan && d.errors.dataRanOut) {
                for (JDIMENSION row = y; row < info->output_height; ++row)
                    std::memset(target.row(row), 0x80, size_t(info->output_width) * 3);
                jpeg_abort_decompress(info);
                ok = true;
                return;
            }
            const JDIMENSION count = std::min(kRowBatch, info->output_height - y);
            for (JDIMENSION i = 0; i < count; ++i)
                batch[i] = target.row(y + i);
            jpeg_read_scanlines(info, batch, count);
        }
        jpeg_finish_decompress(info);
        ok = true;
    });
    return ran && ok;
}

class SurfaceTarget : public RowTarget {
public:
    SurfacePtr surface;

    bool begin(JDIMENSION width, JDIMENSION height) override
    {
        if (width > 0xFFFF || height > 0xFFFF)
            return false;
        const uint16_t stride = surface_stride_for(int(width), 24);
        if (stride == 0)
            return false;
        // libjpeg writes every pixel; only the row padding is left to clear.
        surface = Surface::makeForOverwrite(
            uint16_t(width), uint16_t(height), 24, stride, 0, 0xFF0000, 0xFF00, 0xFF);
        if (!surface)
            return false;
        const size_t used = size_t(width) * 3;
        for (int y = 0; y < surface->height(); ++y)
            std::memset(surface->row(y) + used, 0, stride - used);
        return true;
    }
    uint8_t* row(JDIMENSION y) override { return surface->row(int(y)); }
};

class BitmapTarget : public RowTarget {
public:
    std::unique_ptr<Dib> bitmap;

    bool begin(JDIMENSION width, JDIMENSION height) override
    {
        if (width > JDIMENSION(Dib::kMaxSide) || height > JDIMENSION(Dib::kMaxSide))
            return false;
        bitmap = create_dib24(int32_t(width), int32_t(height));
        return bitmap != nullptr;
    }
    uint8_t* row(JDIMENSION y) override { return bitmap->scanLine(int32_t(y)); }
};

} // namespace

SurfacePtr jpeg_decode(std::span<const uint8_t> data)
{
    SurfaceTarget target;
    return decodeInto(data, target) ? std::move(target.surface) : nullptr;
}

std::optional<Size> jpeg_picture_size(std::span<const uint8_t> data)
{
    if (data.empty())
        return std::nullopt;
    JpegDecompressor d;
    jpeg_decompress_struct* info = &d.info;
    Size size {};
    const bool ran = jpeg_guarded(d.errors, [&] {
        jpeg_create_decompress(info);
        jpeg_limit_decompressor(d);
        jpeg_mem_src(info, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(info, TRUE);
        size = { int32_t(std::min<JDIMENSION>(info->image_width, INT32_MAX)),
            int32_t(std::min<JDIMENSION>(info->image_height, INT32_MAX)) };
    });
    if (!ran || d.errors.dataRanOut)
        return std::nullopt;
    return size;
}

std::unique_ptr<Dib> jpeg_decode_to_bitmap(std::span<const uint8_t> data)
{
    BitmapTarget target;
    return decodeInto(data, target) ? std::move(target.bitmap) : nullptr;
}

PackedImage jpeg_load_file(const std::filesystem::path& path)
{
    return image_load_file(path, jpeg_decode);
}

} // namespace kv

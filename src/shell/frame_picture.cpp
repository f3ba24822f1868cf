#include "shell/frame_picture.h"

#include "core/imaging/bmp_image.h"
#include "core/imaging/image_file.h"
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/png_file.h"
#include "core/imaging/surface_bitmap.h"
#include "core/imaging/tga_file.h"
#include "shell/frame_rules.h"

#include <cstring>

namespace kv {

namespace {

ImageDecoder DecoderOf(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Tga:
        return tga_decode;
    case PictureFormat::Jpeg:
        return jpeg_decode;
    case PictureFormat::Png:
        return png_decode;
    case PictureFormat::Bmp:
    case PictureFormat::None:
        break;
    }
    return nullptr;
}

// The file as a bitmap. Decoded pictures go straight to the bitmap: packing
// them into a record first would only deflate and inflate every pixel.
std::unique_ptr<Dib> LoadBitmap(const std::filesystem::path& path)
{
    const PictureFormat format = PictureFormatOf(path.string());
    if (format == PictureFormat::Bmp) {
        const PackedImage packed = bmp_load_file(path);
        return packed.empty() ? nullptr : record_to_bitmap(packed);
    }
    const ImageDecoder decode = DecoderOf(format);
    if (!decode)
        return nullptr;
    const SurfacePtr surface = image_decode_file(path, decode);
    return surface ? surface_to_bitmap(*surface) : nullptr;
}

} // namespace

QImage LoadFramePicture(const std::filesystem::path& path)
{
    const std::unique_ptr<Dib> bitmap = LoadBitmap(path);
    if (!bitmap)
        return {};
    const bool hasAlpha = bitmap->bitCount() == 32;
    const std::unique_ptr<Dib> pixels = CopyToDib32(*bitmap);
    if (!pixels)
        return {};
    // Both are bytes blue, green, red, alpha; pictures without alpha are opaque.
    QImage image(pixels->width(), pixels->height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    for (int32_t y = 0; y < pixels->height(); ++y) {
        uint8_t* row = image.scanLine(y);
        std::memcpy(row, pixels->scanLine(y), size_t(pixels->width()) * 4);
        if (!hasAlpha)
            for (int32_t x = 0; x < pixels->width(); ++x)
                row[x * 4 + 3] = 0xFF;
    }
    return image;
}

} // namespace kv

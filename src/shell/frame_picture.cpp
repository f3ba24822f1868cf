#include "shell/frame_picture.h"

#include "core/imaging/bmp_image.h"
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/png_file.h"
#include "core/imaging/surface_bitmap.h"
#include "core/imaging/tga_file.h"
#include "shell/frame_rules.h"

#include <cstring>

namespace kv {

namespace {

PackedImage LoadPacked(const std::filesystem::path& path)
{
    switch (PictureFormatOf(path.string())) {
    case PictureFormat::Tga:
        return tga_load_file(path);
    case PictureFormat::Jpeg:
        return jpeg_load_file(path);
    case PictureFormat::Bmp:
        return bmp_load_file(path);
    case PictureFormat::Png:
        return png_load_file(path);
    case PictureFormat::None:
        break;
    }
    return {};
}

} // namespace

QImage LoadFramePicture(const std::filesystem::path& path)
{
    const PackedImage packed = LoadPacked(path);
    if (packed.empty())
        return {};
    const std::unique_ptr<Dib> bitmap = record_to_bitmap(packed);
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

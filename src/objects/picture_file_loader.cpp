/*
 * Fills a picture item from a file, choosing by the lower-cased extension. A GIF is read into
 * memory and decoded to the item's animation; other extensions go through a table from extension
 * to loader function, whose result becomes the item's packed image. An empty image or a null
 * animation means failure.
 */
#include "objects/picture_file_loader.h"

#include "core/imaging/bmp_file.h"
#include "core/imaging/jpeg_decode.h"
#include "core/imaging/packed_dib.h"
#include "core/imaging/png_file.h"
#include "core/imaging/surface_bitmap.h"
#include "core/imaging/tga_file.h"
#include "objects/s_image_item.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <map>
#include <string>

namespace kv {

namespace {

PackedImage LoadBmp(const std::filesystem::path& path)
{
    const std::optional<PackedDib> dib = dib_load_file(path);
    if (!dib)
        return {};
    const std::unique_ptr<Dib> bitmap = dib_to_bitmap(*dib);
    // The copy below takes three whole colour bytes per pixel, which shallower bitmaps do not
    // have.
    if (!bitmap || bitmap->bitCount() < 24)
        return {};
    // Kept as 24-bit pixels: a BMP picture is opaque.
    const SurfacePtr surface = surface_alloc(bitmap->width(), bitmap->height(), 24, 0xFF0000, 0xFF00, 0xFF);
    if (!surface)
        return {};
    // A 32-bit source steps 4 bytes and the target 3, so pixel 2 goes from byte 8 to byte 6 and
    // the fourth byte is dropped.
    const int bytes = bitmap->bitCount() / 8;
    for (int32_t y = 0; y < bitmap->height(); ++y) {
        const uint8_t* src = bitmap->scanLine(y);
        uint8_t* dst = surface->row(y);
        for (int32_t x = 0; x < bitmap->width(); ++x)
            std::copy(
                src + size_t(x) * size_t(bytes), src + size_t(x) * size_t(bytes) + 3, dst + size_t(x) * 3);
    }
    return lossless_encode(*surface, PACK_ZLIB);
}

std::map<std::string, PictureFileLoader, std::less<>>& Loaders()
{
    static std::map<std::string, PictureFileLoader, std::less<>> loaders {
        { ".bmp", LoadBmp },
        { ".jpg", jpeg_load_file },
        { ".jpe", jpeg_load_file },
        { ".jpeg", jpeg_load_file },
        { ".png", png_load_file },
        { ".tga", tga_load_file },
    };
    return loaders;
}

std::string LowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

} // namespace

void RegisterPictureFileLoader(std::string_view extension, PictureFileLoader loader)
{
    Loaders()[std::string(extension)] = loader;
}

bool LoadPictureFile(const std::filesystem::path& path, SImageItem& item)
{
    const std::string ext = LowerExtension(path);
    // Tested before the table, so a loader registered for ".gif" is not reached.
    if (ext == ".gif") {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(path, bytes))
            return false;
        item.gif = GifAnimation::Decode(bytes);
        return item.gif != nullptr;
    }
    const auto found = Loaders().find(ext);
    if (found == Loaders().end() || !found->second)
        return false;
    // The item's image is replaced even on failure, by an empty one.
    item.packedImage = found->second(path);
    return !item.packedImage.empty();
}

} // namespace kv

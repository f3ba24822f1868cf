#include "core/imaging/png_file.h"

#include "core/imaging/image_file.h"
#include "core/imaging/picture_limits.h"
#include "core/imaging/premultiply.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

// Deflate never packs more than 1032 bytes into one; a header announcing more
// rows than the file could hold is refused before the rows are allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (in->size - in->pos < length)
        png_error(png, "read past the end of the data");
    std::memcpy(out, in->data + in->pos, length);
    in->pos += length;
}

void ignoreWarning(png_structp, png_const_charp) { }
void stopOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// libpng allocates a chunk's declared length before it reads the chunk, and
// only warns when that length is above its own limit. A block above ours is
// refused: libpng then skips that chunk (text, a colour profile) or, for what
// it cannot do without, stops with an error.
png_voidp limitedMalloc(png_structp, png_alloc_size_t size)
{
    return size > kMaxPngChunkBytes ? nullptr : std::malloc(size);
}
void plainFree(png_structp, png_voidp block)
{
    std::free(block);
}

// The libpng read and info structures, destroyed together.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngReader()
    {
        png = png_create_read_struct_2(
            PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning, nullptr, limitedMalloc, plainFree);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};

// What the header announces once the transformations are set up.
struct PngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int passes = 1;
    bool grey = false;
    int paletteCount = 0;
    png_colorp palette = nullptr;
};

// The two steps that call libpng: its errors jump back to the setjmp here.
// Only plain values live in these frames; the surface belongs to the caller.
bool readLayout(PngReader& r, MemoryInput& input, PngLayout& layout)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &input, readFromMemory);
    png_set_user_limits(r.png, png_uint_32(kMaxPictureSide), png_uint_32(kMaxPictureSide));
    png_read_info(r.png, r.info);
    if (picture_too_large(png_get_image_width(r.png, r.info), png_get_image_height(r.png, r.info)))
        return false;
    const int colourType = png_get_color_type(r.png, r.info);
    const int bitDepth = png_get_bit_depth(r.png, r.info);
    if (bitDepth == 16)
        png_set_strip_16(r.png);
    if (bitDepth < 8)
        png_set_packing(r.png);
    if (colourType == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(r.png);
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r.png);
    layout.passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    layout.width = png_get_image_width(r.png, r.info);
    layout.height = png_get_image_height(r.png, r.info);
    layout.depth = png_get_channels(r.png, r.info) * png_get_bit_depth(r.png, r.info);
    layout.grey = colourType == PNG_COLOR_TYPE_GRAY;
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_get_PLTE(r.png, r.info, &layout.palette, &layout.paletteCount);
    return true;
}

bool readRows(PngReader& r, const PngLayout& layout, Surface& surface)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    for (int pass = 0; pass < layout.passes; ++pass)
        for (png_uint_32 y = 0; y < layout.height; ++y)
            png_read_row(r.png, surface.row(int(y)), nullptr);
    png_read_end(r.png, nullptr);
    return true;
}

} // namespace

SurfacePtr png_decode(std::span<const uint8_t> file)
{
    PngReader reader;
    if (!reader.info)
        return nullptr;
    MemoryInput input { file.data(), file.size(), 0 };
    PngLayout layout;
    if (!readLayout(reader, input, layout))
        return nullptr;
    if (layout.depth != 8 && layout.depth != 24 && layout.depth != 32)
        return nullptr;
    const uint16_t stride = surface_stride_for(int(layout.width), layout.depth);
    // One filter byte per row besides the samples.
    if (stride == 0 || uint64_t(stride + 1) * layout.height > uint64_t(file.size()) * kMaxInflateRatio)
        return nullptr;
    const bool indexed = layout.depth == 8;
    const int paletteCount = !indexed ? 0 : layout.grey ? 256 : layout.paletteCount;
    SurfacePtr surface = Surface::make(uint16_t(layout.width), uint16_t(layout.height), uint8_t(layout.depth),
        stride, uint16_t(paletteCount), 0xFF, 0xFF00, 0xFF0000);
    if (!surface)
        return nullptr;
    uint8_t* entry = surface->palette();
    for (int i = 0; i < paletteCount; ++i, entry += 3) {
        if (layout.grey) {
            entry[0] = entry[1] = entry[2] = uint8_t(i);
        } else {
            entry[0] = layout.palette[i].red;
            entry[1] = layout.palette[i].green;
            entry[2] = layout.palette[i].blue;
        }
    }
    if (!readRows(reader, layout, *surface))
        return nullptr;
    if (layout.depth == 32)
        premultiply_alpha(*surface);
    return surface;
}

PackedImage png_load_file(const std::filesystem::path& path)
{
    return image_load_file(path, png_decode);
}

} // namespace kv

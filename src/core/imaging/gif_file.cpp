#include "core/imaging/gif_file.h"

#include "core/imaging/file_bytes.h"
#include "core/imaging/picture_limits.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kv {

namespace {

struct MemoryInput {
    std::span<const uint8_t> data;
    size_t pos = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    if (length <= 0)
        return 0;
    const size_t n = std::min(size_t(length), in->data.size() - in->pos);
    if (n == 0)
        return 0;
    std::memcpy(out, in->data.data() + in->pos, n);
    in->pos += n;
    return int(n);
}

uint32_t le16(std::span<const uint8_t> data, size_t at)
{
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8;
}

// Skips a chain of data sub-blocks (each a length byte and that many bytes,
// ended by a length of 0); the position after it, or the end of the data.
size_t skipSubBlocks(std::span<const uint8_t> data, size_t pos)
{
    while (pos < data.size() && data[pos] != 0)
        pos += 1 + size_t(data[pos]);
    return std::min(pos + 1, data.size());
}

// Walks the blocks of GIF data and tells whether the logical screen, any one
// image, or all images together are larger than a picture the program reads.
// giflib allocates every image's pixels from its descriptor before it reads
// them, so this is decided before giflib sees the data. Whatever the walk
// cannot read is left to giflib, which refuses it.
bool announcesTooManyPixels(std::span<const uint8_t> data)
{
    constexpr size_t kScreenDescriptorEnd = 13;
    if (data.size() < kScreenDescriptorEnd)
        return false;
    if (picture_too_large(le16(data, 6), le16(data, 8)))
        return true;
    auto colourTableBytes = [](uint8_t flags) { return flags & 0x80 ? size_t(3) << ((flags & 7) + 1) : 0; };
    size_t pos = kScreenDescriptorEnd + colourTableBytes(data[10]);
    uint64_t pixels = 0;
    while (pos < data.size()) {
        const uint8_t introducer = data[pos];
        if (introducer == 0x21) { // extension: label, then sub-blocks
            pos = skipSubBlocks(data, pos + 2);
        } else if (introducer == 0x2C) { // image: descriptor, colour table, code size, sub-blocks
            if (data.size() - pos < 10)
                return false;
            const uint32_t width = le16(data, pos + 5), height = le16(data, pos + 7);
            pixels += uint64_t(width) * height;
            if (picture_too_large(width, height) || pixels > kMaxPicturePixels)
                return true;
            pos = skipSubBlocks(data, pos + 10 + colourTableBytes(data[pos + 9]) + 1);
        } else {
            return false; // the trailer, or something giflib refuses
        }
    }
    return false;
}

} // namespace

void GifCloser::operator()(GifFileType* gif) const
{
    std::unique_ptr<MemoryInput> input(static_cast<MemoryInput*>(gif->UserData));
    int error = 0;
    DGifCloseFile(gif, &error);
}

GifStream gif_open(std::span<const uint8_t> data)
{
    if (announcesTooManyPixels(data))
        return nullptr;
    auto input = std::make_unique<MemoryInput>(MemoryInput { data });
    int error = 0;
    GifFileType* gif = DGifOpen(input.get(), readFromMemory, &error);
    if (!gif)
        return nullptr; // giflib freed what it allocated
    input.release(); // now the stream's, freed by GifCloser
    return GifStream(gif);
}

GifStream gif_read(std::span<const uint8_t> data)
{
    GifStream gif = gif_open(data);
    if (!gif)
        return nullptr;
    const bool ok = DGifSlurp(gif.get()) == GIF_OK;
    delete static_cast<MemoryInput*>(gif->UserData); // the input ends here
    gif->UserData = nullptr;
    return ok ? std::move(gif) : nullptr;
}

GifStream gif_load_file(const std::filesystem::path& path)
{
    auto bytes = read_file_bytes(path);
    return bytes ? gif_read(*bytes) : nullptr;
}

} // namespace kv

#include "core/imaging/gif_file.h"

#include "core/imaging/file_bytes.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    if (length <= 0)
        return 0;
    const size_t n = std::min(size_t(length), in->size - in->pos);
    if (n == 0)
        return 0;
    std::memcpy(out, in->data + in->pos, n);
    in->pos += n;
    return int(n);
}

} // namespace

void GifCloser::operator()(GifFileType* gif) const
{
    int error = 0;
    DGifCloseFile(gif, &error);
}

GifStream gif_read(std::span<const uint8_t> data)
{
    MemoryInput input { data.data(), data.size(), 0 };
    int error = 0;
    GifStream gif(DGifOpen(&input, readFromMemory, &error));
    if (!gif)
        return nullptr;
    const bool ok = DGifSlurp(gif.get()) == GIF_OK;
    gif->UserData = nullptr; // the input ends here
    return ok ? std::move(gif) : nullptr;
}

GifStream gif_load_file(const std::filesystem::path& path)
{
    auto bytes = read_file_bytes(path);
    return bytes ? gif_read(*bytes) : nullptr;
}

} // namespace kv

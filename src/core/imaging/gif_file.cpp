#include "core/imaging/gif_file.h"

#include "core/imaging/file_bytes.h"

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

} // namespace

void GifCloser::operator()(GifFileType* gif) const
{
    std::unique_ptr<MemoryInput> input(static_cast<MemoryInput*>(gif->UserData));
    int error = 0;
    DGifCloseFile(gif, &error);
}

GifStream gif_open(std::span<const uint8_t> data)
{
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

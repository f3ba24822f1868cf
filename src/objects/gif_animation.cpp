#include "objects/gif_animation.h"

#include "core/imaging/gif_file.h"
#include "platform/dib.h"

#include <algorithm>

namespace kv {

namespace {

std::vector<std::array<uint8_t, 3>> PaletteOf(const ColorMapObject* map)
{
    std::vector<std::array<uint8_t, 3>> palette;
    if (!map || !map->Colors || map->ColorCount <= 0)
        return palette;
    for (int i = 0; i < map->ColorCount; ++i)
        palette.push_back({ map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue });
    return palette;
}

bool ReadRows(GifFileType* gif, GifFrame& frame, bool interlaced)
{
    const size_t width = size_t(frame.width);
    frame.indices.assign(width * size_t(frame.height), 0);
    if (!interlaced) {
        for (int32_t y = 0; y < frame.height; ++y)
            if (DGifGetLine(gif, frame.indices.data() + size_t(y) * width, frame.width) != GIF_OK)
                return false;
        return true;
    }
    static constexpr int kStart[] = { 0, 4, 2, 1 }, kStep[] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t y = kStart[pass]; y < frame.height; y += kStep[pass])
            if (DGifGetLine(gif, frame.indices.data() + size_t(y) * width, frame.width) != GIF_OK)
                return false;
    return true;
}

} // namespace

std::unique_ptr<GifAnimation> GifAnimation::Decode(std::span<const uint8_t> bytes)
{
    const GifStream gif = gif_open(bytes);
    if (!gif)
        return nullptr;
    auto animation = std::make_unique<GifAnimation>();
    animation->m_screenWidth = gif->SWidth;
    animation->m_screenHeight = gif->SHeight;
    if (gif->SWidth < 1 || gif->SHeight < 1 || gif->SWidth > Dib::kMaxSide || gif->SHeight > Dib::kMaxSide
        || uint64_t(gif->SWidth) * uint64_t(gif->SHeight) > kMaxPixels)
        return nullptr;
    const auto global = PaletteOf(gif->SColorMap);

    GraphicsControlBlock pending { DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR };
    uint64_t pixels = 0;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) != GIF_OK)
            break; // a file cut short keeps the frames read so far
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK)
                break;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &pending);
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK)
                    return nullptr;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) != GIF_OK)
            break;
        const GifImageDesc& desc = gif->Image;
        GifFrame frame;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        if (frame.width < 1 || frame.height < 1 || frame.width > Dib::kMaxSide
            || frame.height > Dib::kMaxSide)
            return nullptr;
        pixels += uint64_t(frame.width) * uint64_t(frame.height);
        if (pixels > kMaxPixels)
            return nullptr;
        frame.delay = pending.DelayTime;
        frame.transparentIndex = pending.TransparentColor;
        frame.palette = desc.ColorMap ? PaletteOf(desc.ColorMap) : global;
        pending = { DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR };
        if (!ReadRows(gif.get(), frame, desc.Interlace))
            break;
        // giflib keeps each image's descriptor for slurping; this loop keeps its own copy.
        animation->m_frames.push_back(std::move(frame));
    }
    if (animation->m_frames.empty())
        return nullptr;
    animation->m_bytes.assign(bytes.begin(), bytes.end());
    return animation;
}

int GifFrameColourCount(const GifFrame& frame)
{
    const auto highest = std::max_element(frame.indices.begin(), frame.indices.end());
    const size_t needed = highest == frame.indices.end() ? 1 : size_t(*highest) + 1;
    return int(std::max(frame.palette.size(), needed));
}

std::vector<uint8_t> GifFrameBuffer(const GifAnimation& gif, int index)
{
    const GifFrame& frame = gif.frames().at(size_t(index));
    const size_t colours = size_t(GifFrameColourCount(frame));
    const size_t stride = (size_t(frame.width) + 3) & ~size_t(3);
    std::vector<uint8_t> out;
    out.reserve(colours * 4 + stride * size_t(frame.height));
    for (size_t i = 0; i < colours; ++i) {
        if (int32_t(i) == frame.transparentIndex)
            out.insert(out.end(), { 0, 0, 0, 0 });
        else if (i < frame.palette.size())
            out.insert(out.end(), { frame.palette[i][0], frame.palette[i][1], frame.palette[i][2], 255 });
        else
            out.insert(out.end(), { 0, 0, 0, 255 });
    }
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint8_t* row = frame.indices.data() + size_t(y) * size_t(frame.width);
        out.insert(out.end(), row, row + frame.width);
        out.resize(out.size() + stride - size_t(frame.width), 0);
    }
    return out;
}

} // namespace kv

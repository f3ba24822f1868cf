// GIF files read whole as animations (picture items of a project), and what
// the program makes of their frames: the composed picture at any time and the
// frames' colour-mapped bitmaps for a movie.
#include "objects/gif_animation.h"
#include "objects/s_image_item.h"
#include "swf/swf_tag.h"

#include <cstdint>

namespace {

// Whether the logical screen and every image descriptor the data may hold are
// small enough to allocate quickly (a harness limit: the decoder's own limits
// allow pictures that take seconds to compose).
bool smallImages(const uint8_t* data, size_t size)
{
    constexpr uint64_t kLimit = uint64_t(1) << 20;
    if (size >= 10 && uint64_t(data[6] | data[7] << 8) * uint64_t(data[8] | data[9] << 8) > kLimit)
        return false;
    for (size_t i = 0; i + 9 <= size; ++i) {
        if (data[i] != 0x2C)
            continue;
        const uint32_t width = data[i + 5] | uint32_t(data[i + 6]) << 8;
        const uint32_t height = data[i + 7] | uint32_t(data[i + 8]) << 8;
        if (uint64_t(width) * height > kLimit)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!smallImages(data, size))
        return 0;
    kv::SImageItem item;
    item.gif = kv::GifAnimation::Decode(std::span<const uint8_t>(data, size));
    if (!item.gif)
        return 0;
    for (uint32_t ms : { 0u, 55u, 1000u, 123456u })
        item.SetFrameByTime(ms);
    item.NextFrame();
    (void)item.GetFrameDuration();
    kv::ResetCharacterIds();
    item.PrepareExport();
    kv::ResetCharacterIds();
    return 0;
}

// GIF files read whole as animations (picture items of a project), and what
// the program makes of their frames: the composed picture at any time and the
// frames' colour-mapped bitmaps for a movie.
#include "objects/gif_animation.h"
#include "objects/s_image_item.h"
#include "swf/swf_tag.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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

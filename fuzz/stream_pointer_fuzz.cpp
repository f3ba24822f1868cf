// The pointer metadata of a screen stream's buffer, as the compositor's
// screen cast writes it: the input is the metadata region's bytes. A picture
// that is read must have the size it claims and turn into a pointer image.
#include "platform/cursor_image.h"
#include "platform/wayland/stream_pointer_meta.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The region comes aligned, as PipeWire maps it.
    std::vector<uint32_t> region((size + 3) / 4);
    if (size)
        std::memcpy(region.data(), data, size);
    const auto meta = kv::readStreamPointerMeta(region.data(), size);
    if (!meta || !meta->argb)
        return 0;
    if (meta->argb->size() != size_t(meta->size.cx) * size_t(meta->size.cy) || !meta->visible)
        std::abort();
    (void)kv::CursorImage::fromArgb32(meta->size.cx, meta->size.cy, meta->argb->data(), meta->hotspot);
    return 0;
}

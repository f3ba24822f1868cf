// Packed image records read from project files and picture resources.
#include "core/imaging/packed_image.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> record(data, size);
    if (kv::SurfacePtr s = kv::lossless_decode(record)) {
        // What comes back must be whole: touch every byte and pack it again.
        volatile uint8_t sum = 0;
        for (uint8_t b : s->data())
            sum = sum + b;
        (void)kv::lossless_encode(*s, kv::PACK_LZO);
    }
    (void)kv::lossless_decode_rect(record, kv::Rect { 1, 1, 17, 9 });
    // The top of the picture, as the editing view unpacks a block it shows
    // only in part: every byte of the rows given must be there.
    for (int rows : { 1, 3 })
        if (kv::SurfacePtr top = kv::lossless_decode_top(record, rows)) {
            volatile uint8_t sum = 0;
            for (uint8_t b : top->data())
                sum = sum + b;
        }
    return 0;
}

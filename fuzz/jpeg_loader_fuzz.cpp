// JPEG data decoded into surfaces and bitmaps.
#include "core/imaging/jpeg_decode.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    (void)kv::jpeg_decode(bytes);
    (void)kv::jpeg_decode_to_bitmap(bytes);
    return 0;
}

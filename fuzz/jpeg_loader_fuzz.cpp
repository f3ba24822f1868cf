// JPEG data decoded into surfaces and bitmaps.
#include "core/imaging/jpeg_decode.h"

#include <cstdint>

namespace {

// Whether every start-of-frame marker in the data announces a picture small
// enough to decode quickly (a harness limit, not a rule of the decoder: a
// few bytes can announce 65500 × 65500 pixels, all of them filled in).
bool smallPicture(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 9 <= size; ++i) {
        const uint8_t m = data[i + 1];
        if (data[i] != 0xFF || m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC)
            continue;
        const uint32_t height = uint32_t(data[i + 5]) << 8 | data[i + 6];
        const uint32_t width = uint32_t(data[i + 7]) << 8 | data[i + 8];
        if (uint64_t(width) * height > (1u << 20))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!smallPicture(data, size))
        return 0;
    std::span<const uint8_t> bytes(data, size);
    (void)kv::jpeg_decode(bytes);
    (void)kv::jpeg_decode_to_bitmap(bytes);
    return 0;
}

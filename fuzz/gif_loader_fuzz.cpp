// .gif streams read whole through giflib.
#include "core/imaging/gif_file.h"

#include <cstdint>

namespace {

// Whether every image descriptor the data may hold is small enough to
// allocate quickly (a harness limit: giflib allocates each image's pixels
// before reading them).
bool smallImages(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 9 <= size; ++i) {
        if (data[i] != 0x2C)
            continue;
        const uint32_t width = data[i + 5] | uint32_t(data[i + 6]) << 8;
        const uint32_t height = data[i + 7] | uint32_t(data[i + 8]) << 8;
        if (uint64_t(width) * height > (1u << 22))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (smallImages(data, size))
        (void)kv::gif_read(std::span<const uint8_t>(data, size));
    return 0;
}

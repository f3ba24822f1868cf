// .gif streams read whole through giflib.
#include "core/imaging/gif_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)kv::gif_read(std::span<const uint8_t>(data, size));
    return 0;
}

// .tga files decoded into surfaces and packed.
#include "core/imaging/tga_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (kv::SurfacePtr surface = kv::tga_decode(std::span<const uint8_t>(data, size)))
        (void)kv::lossless_encode(*surface, kv::PACK_LZO);
    return 0;
}

// Compressed SWF movies read from untrusted bytes.
#include "export/swf_compress.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    (void)kv::DecompressSwfBytes(std::span<const uint8_t>(data, size), out);
    return 0;
}

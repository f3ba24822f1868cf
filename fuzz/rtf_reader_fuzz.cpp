// RTF text (note text from project files and the clipboard) read from
// untrusted bytes, written again and read back.
#include "core/rtf/rtf_reader.h"
#include "core/rtf/rtf_writer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kv::RtfReadResult first = kv::ReadRtf(std::span<const uint8_t>(data, size));
    const kv::RtfReadResult again = kv::ReadRtf(kv::WriteRtf(first.document));
    if (!(again.document == first.document))
        std::abort();
    return 0;
}

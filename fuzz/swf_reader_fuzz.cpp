// The tests' SWF reader over untrusted bytes: whatever the input, it reports
// problems and never reads out of bounds. Both signatures are tried.
#include "support/swf_display_list.h"
#include "support/swf_reader.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvtest::SwfFile f = kvtest::readSwf(std::span<const uint8_t>(data, size));
    kvtest::SwfDisplayList list(f);
    while (list.step()) { }
    (void)f.frames();
    return 0;
}

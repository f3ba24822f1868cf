// The pointer library's list (mouse/arrow.dat) read from untrusted bytes: whatever is read is
// written and read back to the same entries.
#include "dialogs/mouse_sheet/pointer_library.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto entries = kv::ReadPointerRecords(std::span<const uint8_t>(data, size));
    if (kv::ReadPointerRecords(kv::WritePointerRecords(entries)) != entries)
        std::abort();
    return 0;
}

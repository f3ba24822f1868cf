// The sound schemes (sound/ssc.dat) read from untrusted bytes: whatever is read is
// written and read back to the same entries.
#include "dialogs/mouse_sheet/sound_lists.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto entries = kv::ReadSoundSchemes(std::span<const uint8_t>(data, size));
    if (kv::ReadSoundSchemes(kv::WriteSoundSchemes(entries)) != entries)
        std::abort();
    return 0;
}

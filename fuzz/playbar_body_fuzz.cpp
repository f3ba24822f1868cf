// Play-bar files of the program folder, checked before their bytes are pasted
// into a movie.
#include "swf/swf_playbar_tags.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int style = 0; style <= 4; ++style) {
        auto body = kv::ReadPlaybarBody({ data, size }, style);
        if (body && (body->size() + 30 > size))
            __builtin_trap(); // a body is always inside the file, after the head
    }
    return 0;
}

// .act palette files chosen by the user.
#include "core/imaging/act_palette.h"
#include "core/imaging/color_lookup.h"

#include <cstdint>

// Builds a colour lookup from the parsed palette and queries it with up to 32 colours taken from
// the input's own first bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::ActPalette p = kv::act_palette_parse({ data, size }, kv::builtin_palette_windows());
    kv::ColorLookup grid(p.data(), 256, 8);
    for (int i = 0; i + 2 < int(size) && i < 96; i += 3)
        (void)grid.find(data[i], data[i + 1], data[i + 2]);
    return 0;
}

// Mixing two colours channel by channel.
#pragma once

#include <cstdint>

namespace kv {

// Colours as 0x00BBGGRR. Each of red, green and blue becomes
// (p * a + (100 - p) * b) / 100 with integer division; the top byte is 0.
// p is a percentage from 0 to 100 (limited to that range).
uint32_t BlendColor(uint32_t a, uint32_t b, int p);

} // namespace kv

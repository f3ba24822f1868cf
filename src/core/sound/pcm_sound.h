// A sound read whole as the simple outputs take it (the sound preview's
// device, the AVI's sound track): 8- or 16-bit PCM of one or two channels.
//
// Stateless; any thread. A read takes as long as the sound is long.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class WaveReader;

struct PcmSound {
    int channels = 0; // 1 or 2
    int samplesPerSec = 0;
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed, little-endian)
    std::vector<uint8_t> bytes; // whole frames

    int FrameBytes() const { return channels * bitsPerSample / 8; }
};

// Reads every frame the reader holds, a block at a time: 8-bit PCM stays
// 8-bit, every other form becomes 16-bit; more than two channels are mixed
// down to two (channel_mixdown.h). False, with `why` in words for the user,
// when the reader cannot read the sound or its bytes would pass `maxBytes`.
bool ReadPcmSound(WaveReader& reader, uint64_t maxBytes, PcmSound& sound, std::string& why);

} // namespace kv

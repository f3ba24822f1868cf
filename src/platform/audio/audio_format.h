// The sample format of an audio device: interleaved PCM, 8-bit samples
// unsigned, 16-bit samples signed little-endian (as in a WAVE file).
#pragma once

#include <cstdint>

namespace kv {

struct AudioFormat {
    int channels = 1;
    int samplesPerSecond = 22050;
    int bitsPerSample = 16; // 8 or 16

    // Bytes of one sample frame (all channels); 0 for an unusable format.
    int frameBytes() const { return channels * bitsPerSample / 8; }
    bool isValid() const
    {
        return channels >= 1 && channels <= 8 && samplesPerSecond > 0 && samplesPerSecond <= 384000
            && (bitsPerSample == 8 || bitsPerSample == 16);
    }
};

} // namespace kv

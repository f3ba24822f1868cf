// The sample formats of WAVE files and their samples as numbers.
//
// A file's format chunk names integer PCM (tag 1) or IEEE float samples
// (tag 3), directly or through WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE, whose
// sub-format GUID starts with the plain tag). Integer samples of 8, 16, 24
// and 32 bits and float samples of 32 and 64 bits are read; any other form
// has a plain reason for the user instead.
//
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kv {

struct WaveSampleFormat {
    int32_t channels = 0;
    int32_t samplesPerSec = 0;
    int32_t bitsPerSample = 0; // of one channel's sample, as the container holds it
    bool isFloat = false;

    int32_t BytesPerSample() const { return bitsPerSample / 8; }
    int32_t BytesPerFrame() const { return BytesPerSample() * channels; }
};

// The format a "fmt " chunk's data describes, and in `unreadable` why its
// samples cannot be read (empty when they can).
WaveSampleFormat ParseWaveFormat(std::span<const uint8_t> fmtData, std::string& unreadable);

// Converts samples of the format (channels interleaved, whole samples only)
// to full-scale signed 32-bit values: integer samples shifted to the top
// bits (8-bit samples are unsigned around 128), float samples from -1..1
// scaled and clamped. `out` holds at least one value per sample.
void DecodeWaveSamples(
    const WaveSampleFormat& format, std::span<const uint8_t> bytes, std::span<int32_t> out);

// A full-scale value at 8 and 16 bits, as the 8- and 16-bit files hold them
// (8-bit counted from its middle).
inline int32_t To8Bit(int32_t full)
{
    return full >> 24;
}
inline int32_t To16Bit(int32_t full)
{
    return full >> 16;
}

} // namespace kv

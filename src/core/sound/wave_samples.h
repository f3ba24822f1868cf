// The sample formats of WAVE files and their samples as numbers.
//
// A file's format chunk names integer PCM (tag 1), IEEE float (tag 3),
// A-law (tag 6), mu-law (tag 7) or IMA-ADPCM samples (tag 0x11), directly or
// through WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE, whose sub-format GUID starts
// with the plain tag). Integer samples of 8, 16, 24 and 32 bits, float
// samples of 32 and 64 bits, 8-bit A-law and mu-law and 4-bit IMA-ADPCM are
// read; any other form, and a header that cannot be true (a rate outside
// kMinWaveRate..kMaxWaveRate, no channels or more than kMaxWaveChannels), has
// a plain reason for the user instead.
//
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kv {

// Sample rates and channel counts a sound may have: beyond them a header
// is taken for damaged, whatever its samples.
inline constexpr int32_t kMinWaveRate = 1000;
inline constexpr int32_t kMaxWaveRate = 384000;
inline constexpr int32_t kMaxWaveChannels = 32;

enum class WaveEncoding { Pcm, Float, ALaw, MuLaw, ImaAdpcm };

struct WaveSampleFormat {
    int32_t channels = 0;
    int32_t samplesPerSec = 0;
    int32_t bitsPerSample = 0; // of one channel's sample, as the container holds it
    bool isFloat = false;
    WaveEncoding encoding = WaveEncoding::Pcm;
    // IMA-ADPCM: the bytes of one block (all channels) and the frames it holds.
    int32_t blockAlign = 0;
    int32_t framesPerBlock = 0;

    int32_t BytesPerSample() const { return bitsPerSample / 8; }
    int32_t BytesPerFrame() const { return BytesPerSample() * channels; }
    // The samples come in blocks of several frames (IMA-ADPCM).
    bool InBlocks() const { return encoding == WaveEncoding::ImaAdpcm; }
    // Whole frames in `bytes` bytes of sample data.
    uint64_t FramesIn(uint64_t bytes) const;
};

// The format a "fmt " chunk's data describes, and in `unreadable` why its
// samples cannot be read (empty when they can).
WaveSampleFormat ParseWaveFormat(std::span<const uint8_t> fmtData, std::string& unreadable);

// Converts samples of the format (channels interleaved, whole samples only)
// to full-scale signed 32-bit values: integer samples shifted to the top
// bits (8-bit samples are unsigned around 128), float samples from -1..1
// scaled and clamped, A-law and mu-law expanded to 16 bits and shifted.
// `out` holds at least one value per sample. Not for samples in blocks.
void DecodeWaveSamples(
    const WaveSampleFormat& format, std::span<const uint8_t> bytes, std::span<int32_t> out);

// Decodes one IMA-ADPCM block (the last may be cut short) into full-scale
// values, channels interleaved; `out` holds framesPerBlock × channels
// values. The whole frames decoded.
size_t DecodeImaAdpcmBlock(
    const WaveSampleFormat& format, std::span<const uint8_t> block, std::span<int32_t> out);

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

// ADPCM event sounds: a DefineSound of SWF ADPCM data, made from samples or
// from a PCM WAVE file. The movie export does not use them (it writes MP3);
// they stand ready for sounds that must not go through the MP3 encoder.
#pragma once

#include "swf/swf_sound_tags.h"

#include <cstdint>
#include <span>

namespace kv {

class FDTDefineSoundADPCM : public FDTDefineSound {
public:
    // samples: sampleCount frames of PCM as a WAVE file holds them (16-bit
    // little-endian signed or 8-bit unsigned, channels interleaved). rate as
    // in DefineSound; codeSize 2..5 bits per sample. Throws SWFError for a
    // code size out of range or fewer bytes than sampleCount frames need.
    FDTDefineSoundADPCM(uint8_t rate, bool is16Bit, bool stereo, uint32_t sampleCount,
        std::span<const uint8_t> samples, int codeSize);
};

// The format and samples of a PCM WAVE file for an ADPCM sound.
struct WaveSound {
    uint8_t rate = 0; // SWF rate code
    bool is16Bit = false;
    bool stereo = false;
    uint32_t sampleCount = 0; // sample frames
    std::span<const uint8_t> samples; // inside the file's bytes
};

// Reads a WAVE file held in memory: "RIFF", "WAVE", a "fmt " chunk of PCM
// (format tag 1) with one or two channels of 8 or 16 bits at 5512, 11025,
// 22050 or 44100 Hz (the rates a DefineSound can state), and after it a
// "data" chunk; other chunks are passed over. Throws SWFError saying what is
// wrong for any other file, a cut-off data chunk included.
WaveSound ReadWaveFile(std::span<const uint8_t> wave);

class FDTDefineSoundWAV : public FDTDefineSoundADPCM {
public:
    // The WAVE file's samples as ADPCM with codeSize bits per sample. Throws
    // SWFError for a file ReadWaveFile refuses or a code size out of range.
    FDTDefineSoundWAV(std::span<const uint8_t> wave, int codeSize);

private:
    FDTDefineSoundWAV(const WaveSound& sound, int codeSize);
};

} // namespace kv

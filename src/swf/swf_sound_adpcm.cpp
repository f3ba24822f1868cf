/*
 * Turns PCM samples, or a PCM WAVE file held in memory, into an event sound with ADPCM data. The
 * WAVE constructor first has ReadWaveFile check the file and describe it as a WaveSound, then
 * passes that to the ADPCM constructor, which encodes the samples into the tag's own m_data.
 * WaveSound only points into the file's bytes, so these must stay valid until the constructor
 * returns.
 */
#include "swf/swf_sound_adpcm.h"

#include "core/sound/riff_chunks.h"
#include "swf/sound/adpcm_encoder.h"
#include "swf/swf_error.h"

#include <string>

namespace kv {

namespace {

// The SWF rate code of a sample rate a DefineSound can state exactly.
int RateCode(uint32_t samplesPerSec)
{
    // The exact rate is 5512.5 Hz, so a header with whole numbers may state it rounded either way.
    switch (samplesPerSec) {
    case 5512:
    case 5513:
        return 0;
    case 11025:
        return 1;
    case 22050:
        return 2;
    case 44100:
        return 3;
    default:
        return -1;
    }
}

} // namespace

// The base takes a character id before the checks here run, so a refused sound still uses one up.
FDTDefineSoundADPCM::FDTDefineSoundADPCM(uint8_t rate, bool is16Bit, bool stereo, uint32_t sampleCount,
    std::span<const uint8_t> samples, int codeSize)
    : FDTDefineSound(kSoundFormatAdpcm, rate, is16Bit, stereo, sampleCount)
{
    // Computed in 64 bits because a 32-bit frame count times 4 can exceed 32 bits. 1000 frames of
    // 16-bit stereo need 4000 bytes.
    const uint64_t bytes = uint64_t(sampleCount) * (stereo ? 2 : 1) * (is16Bit ? 2 : 1);
    if (bytes > samples.size())
        throw SWFError(std::to_string(sampleCount) + " sample frames need " + std::to_string(bytes)
            + " bytes, " + std::to_string(samples.size()) + " given");
    m_data = AdpcmEncodePcm(samples.first(size_t(bytes)), is16Bit, stereo ? 2 : 1, codeSize);
}

WaveSound ReadWaveFile(std::span<const uint8_t> wave)
{
    if (!HasFourCC(wave, 0, "RIFF") || !HasFourCC(wave, 8, "WAVE"))
        throw SWFError("not a WAVE file: no RIFF/WAVE header");
    const auto format = FindRiffChunk(wave, 12, "fmt ");
    // The fields read below end with the bit depth at offsets 14 and 15, hence at least 16 bytes;
    // a longer chunk is accepted.
    if (!format || format->dataBytes < 16)
        throw SWFError("the WAVE file has no format chunk");
    const auto fmt = wave.subspan(format->dataOffset, format->dataBytes);
    const uint16_t tag = ReadLe16(fmt, 0), channels = ReadLe16(fmt, 2), bits = ReadLe16(fmt, 14);
    const uint32_t samplesPerSec = ReadLe32(fmt, 4);
    if (tag != 1)
        throw SWFError("the WAVE file is not PCM (format tag " + std::to_string(tag) + ")");
    if (channels != 1 && channels != 2)
        throw SWFError("the WAVE file has " + std::to_string(channels) + " channels; a sound has 1 or 2");
    if (bits != 8 && bits != 16)
        throw SWFError("the WAVE file has " + std::to_string(bits) + "-bit samples; a sound has 8 or 16");
    const int rate = RateCode(samplesPerSec);
    if (rate < 0)
        throw SWFError("the WAVE file's rate of " + std::to_string(samplesPerSec)
            + " Hz is not 5512, 11025, 22050 or 44100 Hz");
    // The search begins behind the format chunk, so a data chunk placed before it is not found.
    const auto data = FindRiffChunk(wave, format->nextOffset, "data");
    if (!data)
        throw SWFError("the WAVE file has no data chunk after its format chunk");
    if (data->dataBytes != data->declaredSize)
        throw SWFError("the WAVE file is cut off: its data chunk holds " + std::to_string(data->dataBytes)
            + " of " + std::to_string(data->declaredSize) + " bytes");

    WaveSound sound;
    sound.rate = uint8_t(rate);
    sound.is16Bit = bits == 16;
    sound.stereo = channels == 2;
    // Division drops an incomplete last frame: 4003 bytes of 16-bit stereo count as 1000 frames,
    // and the ADPCM constructor then encodes just the first 4000 bytes.
    sound.sampleCount = uint32_t(data->dataBytes / (size_t(channels) * (bits / 8)));
    sound.samples = wave.subspan(data->dataOffset, data->dataBytes);
    return sound;
}

FDTDefineSoundWAV::FDTDefineSoundWAV(std::span<const uint8_t> wave, int codeSize)
    : FDTDefineSoundWAV(ReadWaveFile(wave), codeSize)
{
}

FDTDefineSoundWAV::FDTDefineSoundWAV(const WaveSound& sound, int codeSize)
    : FDTDefineSoundADPCM(sound.rate, sound.is16Bit, sound.stereo, sound.sampleCount, sound.samples, codeSize)
{
}

} // namespace kv

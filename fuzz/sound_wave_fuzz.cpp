// WAVE files read for ADPCM sounds (any file a user picks): refused with
// SWFError, or read into samples that lie inside the file and hold the sample
// frames counted, which then encode.
#include "swf/swf_error.h"
#include "swf/swf_sound_adpcm.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    kv::WaveSound sound;
    try {
        sound = kv::ReadWaveFile(bytes);
    } catch (const kv::SWFError&) {
        return 0;
    }
    const uint8_t* begin = sound.samples.data();
    if (begin < data || begin + sound.samples.size() > data + size || sound.rate > 3)
        std::abort();
    const size_t frameBytes = size_t(sound.stereo ? 2 : 1) * (sound.is16Bit ? 2 : 1);
    if (uint64_t(sound.sampleCount) * frameBytes > sound.samples.size()
        || sound.samples.size() - uint64_t(sound.sampleCount) * frameBytes >= frameBytes)
        std::abort();
    kv::ResetCharacterIds();
    kv::FDTDefineSoundWAV tag(bytes, 2 + int(size % 4));
    if (sound.sampleCount > 0 && tag.Data().empty())
        std::abort();
    return 0;
}

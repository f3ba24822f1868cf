// WAVE files from untrusted bytes converted for the playback engine at each
// output rate and sample size: never a bad access, and the converted block
// always holds exactly its frames' samples.
#include "capture/sound/sound_samples.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    for (int rate : { 11025, 22050, 44100 })
        for (bool as8Bit : { false, true }) {
            const auto sc = kv::ConvertWaveSamples("fuzz", bytes, rate, as8Bit);
            if (!sc)
                continue;
            const size_t want = size_t(sc->length) * size_t(sc->channels);
            const size_t held = sc->width == 1 ? sc->data8.size() : sc->data16.size();
            if (sc->length < 0 || held != want || (sc->channels != 1 && sc->channels != 2))
                std::abort();
            if (sc->length > 0)
                (void)sc->SampleAt(sc->length - 1, sc->channels - 1);
        }
    return 0;
}

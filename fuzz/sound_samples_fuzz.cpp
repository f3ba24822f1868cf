// WAVE files from untrusted bytes read through the block reader and converted
// for the playback engine at each output rate and sample size: never a bad
// access, and the converted block always holds exactly its frames' samples.
#include "capture/sound/sound_samples.h"
#include "core/sound/wave_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes a file: the bytes go to one in memory.
    const int fd = memfd_create("wave", 0);
    if (fd < 0)
        return 0;
    if (size > 0 && write(fd, data, size) != ssize_t(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    for (int rate : { 11025, 22050, 44100 })
        for (bool as8Bit : { false, true }) {
            kv::WaveReader reader(path);
            const auto sc = kv::ConvertWaveSamples("fuzz", reader, rate, as8Bit);
            if (!sc)
                continue;
            const size_t want = size_t(sc->length) * size_t(sc->channels);
            const size_t held = sc->width == 1 ? sc->data8.size() : sc->data16.size();
            if (sc->length < 0 || held != want || (sc->channels != 1 && sc->channels != 2))
                std::abort();
            if (sc->length > 0)
                (void)sc->SampleAt(sc->length - 1, sc->channels - 1);
        }
    close(fd);
    return 0;
}

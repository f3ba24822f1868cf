#include "capture/sound/sound_samples.h"

#include "core/sound/wav_chunks.h"
#include "core/util/msglog.h"

#include <algorithm>

namespace kv {

namespace {

// A source sample as a signed 16-bit value: 8-bit samples are unsigned, wider
// ones keep their top 16 bits.
int32_t SourceSample(const uint8_t* p, int width)
{
    if (width == 1)
        return (int32_t(p[0]) - 128) * 256;
    return int16_t(uint16_t(p[width - 2]) | uint16_t(p[width - 1]) << 8);
}

} // namespace

std::optional<sfxcache_t> ConvertWaveSamples(
    const std::string& name, std::span<const uint8_t> bytes, int outputRate, bool as8Bit)
{
    const WavInfo info = snd_get_wav_info(name.c_str(), bytes);
    if (info.samplesPerSec <= 0 || info.channels <= 0 || outputRate <= 0)
        return std::nullopt;
    if (info.channels > 2) {
        msglog_add("%s is a stereo sample\n", name.c_str());
        return std::nullopt;
    }
    if (info.samplesPerSec < kMinSourceRate || info.samplesPerSec > kMaxSourceRate) {
        msglog_add("%s has an unplayable rate of %d\n", name.c_str(), int(info.samplesPerSec));
        return std::nullopt;
    }
    const int channels = info.channels;
    if (info.bytesPerSample < 1 || info.bytesPerSample > 4)
        return std::nullopt;
    const int width = info.bytesPerSample;
    const std::span<const uint8_t> data = WavSampleBytes(info, bytes);
    const int64_t sourceFrames = std::max<int64_t>(
        0, std::min<int64_t>(info.frameCount / channels, int64_t(data.size()) / (int64_t(width) * channels)));

    const int64_t length = sourceFrames * outputRate / info.samplesPerSec;
    if (length * channels > kMaxConvertedSamples) {
        msglog_add("%s is too long to play\n", name.c_str());
        return std::nullopt;
    }
    sfxcache_t sc;
    sc.channels = channels;
    sc.speed = outputRate;
    sc.width = as8Bit ? 1 : std::min(width, 2);
    sc.length = int32_t(length);
    sc.loopstart
        = info.loopStart < 0 ? -1 : int32_t(int64_t(info.loopStart) * outputRate / info.samplesPerSec);
    const size_t count = size_t(sc.length) * size_t(channels);
    if (sc.width == 1)
        sc.data8.resize(count);
    else
        sc.data16.resize(count);

    for (int64_t i = 0; i < sc.length; ++i) {
        const int64_t source = std::min(i * info.samplesPerSec / outputRate, sourceFrames - 1);
        for (int c = 0; c < channels; ++c) {
            const int32_t s = SourceSample(data.data() + (source * channels + c) * width, width);
            const size_t at = size_t(i) * size_t(channels) + size_t(c);
            if (sc.width == 1)
                sc.data8[at] = int8_t(s >> 8);
            else
                sc.data16[at] = int16_t(s);
        }
    }

    int32_t lo = sc.width == 1 ? 255 : 32767, hi = sc.width == 1 ? 0 : -32768;
    const int64_t step = int64_t(channels) * outputRate / 120;
    if (step > 0)
        for (int64_t i = step; i < int64_t(count); i += step) {
            const int32_t s = sc.width == 1 ? sc.data8[size_t(i)] : sc.data16[size_t(i)];
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    sc.envelopeMin = int16_t(lo);
    sc.envelopeMax = int16_t(hi);
    return sc;
}

} // namespace kv

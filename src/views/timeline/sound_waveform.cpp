#include "views/timeline/sound_waveform.h"

#include "core/sound/wave_file.h"

#include <algorithm>
#include <cmath>

namespace kv {

int32_t SoundWaveform::DurationMs() const
{
    if (channels <= 0 || rate <= 0)
        return 0;
    return int32_t(std::min<int64_t>(values * 1000 / (int64_t(channels) * rate), INT32_MAX));
}

int SoundWaveform::YOf(int top, int v) const
{
    const double n = (v - (lo + hi) / 2.0) / std::abs(double(hi) - lo);
    return int(std::trunc(top + 11 + n * 13.2));
}

std::optional<SoundWaveform> BuildSoundWaveform(
    std::span<const uint8_t> samples, int32_t rate, int32_t channels, int32_t bytesPerValue)
{
    if (rate <= 0 || channels <= 0 || channels > 8 || (bytesPerValue != 1 && bytesPerValue != 2))
        return std::nullopt;
    SoundWaveform w;
    w.rate = rate;
    w.channels = channels;
    w.bytesPerValue = bytesPerValue;
    w.values = int64_t(samples.size()) / bytesPerValue;
    // Whole frames only.
    w.values -= w.values % channels;
    if (w.values == 0)
        return w;
    auto valueAt = [&](int64_t k) -> int16_t {
        if (bytesPerValue == 1)
            return int16_t(int(samples[size_t(k)]) - 128);
        return int16_t(uint16_t(samples[size_t(2 * k)]) | uint16_t(samples[size_t(2 * k + 1)]) << 8);
    };
    // Column c holds the values from trunc(c / 120 × channels × rate) on.
    const double perColumn = double(channels) * rate / kWaveformColumnsPerSecond;
    const int64_t columns = int64_t(std::ceil(double(w.values) / perColumn));
    w.columnMin.resize(size_t(columns));
    w.columnMax.resize(size_t(columns));
    int16_t lo = INT16_MAX, hi = INT16_MIN;
    for (int64_t c = 0; c < columns; ++c) {
        const int64_t from = int64_t(std::trunc(c * perColumn));
        const int64_t to = std::min<int64_t>(
            w.values, std::max<int64_t>(from + 1, int64_t(std::trunc((c + 1) * perColumn))));
        int16_t cmin = INT16_MAX, cmax = INT16_MIN;
        for (int64_t k = from; k < to; ++k) {
            const int16_t v = valueAt(k);
            cmin = std::min(cmin, v);
            cmax = std::max(cmax, v);
        }
        w.columnMin[size_t(c)] = cmin;
        w.columnMax[size_t(c)] = cmax;
        lo = std::min(lo, cmin);
        hi = std::max(hi, cmax);
    }
    w.lo = lo;
    w.hi = hi;
    return w;
}

LoadedWaveform LoadSoundWaveform(const std::filesystem::path& path)
{
    const WaveFile file = ReadWaveFile(path);
    LoadedWaveform loaded;
    loaded.refused = file.refused();
    if (file.ok())
        loaded.wave = BuildSoundWaveform(WavSampleBytes(file.info, file.bytes), file.info.samplesPerSec,
            file.info.channels, file.info.bytesPerSample);
    return loaded;
}

} // namespace kv

/*
 * Reduces sound samples to one minimum and maximum per 1/120 second, ready to be drawn one column
 * per pixel. WaveformReducer takes values one by one and closes a column when its share is full;
 * Finish closes the last one and hands over the result. BuildSoundWaveform feeds it from memory,
 * ReadSoundWaveform from a file block by block. Both ask Takes first, because the reducer does not
 * check its format itself.
 */
#include "views/timeline/sound_waveform.h"

#include "core/sound/wave_reader.h"

#include <algorithm>
#include <cmath>

namespace kv {

// The values of all channels are counted together: 88200 values at 44100 Hz stereo give 88200 ×
// 1000 / 88200 = 1000 ms. Longer sounds stop at INT32_MAX.
int32_t SoundWaveform::DurationMs() const
{
    if (channels <= 0 || rate <= 0)
        return 0;
    return int32_t(std::min<int64_t>(values * 1000 / (int64_t(channels) * rate), INT32_MAX));
}

// Larger values lie lower: with top 0, lo gives trunc(11 - 6.6) = 4 and hi gives trunc(11 + 6.6) =
// 17. Needs lo and hi to differ, as their distance is the divisor.
int SoundWaveform::YOf(int top, int v) const
{
    const double n = (v - (lo + hi) / 2.0) / std::abs(double(hi) - lo);
    return int(std::trunc(top + 11 + n * 13.2));
}

WaveformReducer::WaveformReducer(int32_t rate, int32_t channels, int32_t bytesPerValue)
    : m_perColumn(double(channels) * rate / kWaveformColumnsPerSecond)
{
    m_wave.rate = rate;
    m_wave.channels = channels;
    m_wave.bytesPerValue = bytesPerValue;
}

bool WaveformReducer::Takes(int32_t rate, int32_t channels, int32_t bytesPerValue)
{
    // Below 120 values a second a column would hold less than one value.
    return rate > 0 && channels > 0 && channels <= 8 && (bytesPerValue == 1 || bytesPerValue == 2)
        && int64_t(channels) * rate >= kWaveformColumnsPerSecond;
}

void WaveformReducer::EndColumn()
{
    m_wave.columnMin.push_back(m_min);
    m_wave.columnMax.push_back(m_max);
    m_wave.lo = std::min(m_wave.lo, m_min);
    m_wave.hi = std::max(m_wave.hi, m_max);
    m_min = INT16_MAX;
    m_max = INT16_MIN;
    // Column c holds the values from trunc(c / 120 × channels × rate) on.
    const int64_t c = int64_t(m_wave.columnMin.size());
    // Computed from the column number rather than by adding up, so fractions do not drift: 22050
    // Hz mono has 183.75 values per column, and the ends fall at 183, 367, 551 and 735.
    m_columnEnd = int64_t(std::trunc((c + 1) * m_perColumn));
}

// A full column is closed only when the next value arrives, so Finish always has an open column
// with at least one value to close.
void WaveformReducer::Add(int16_t v)
{
    if (m_wave.values == 0) {
        m_wave.lo = INT16_MAX;
        m_wave.hi = INT16_MIN;
        m_columnEnd = int64_t(std::trunc(m_perColumn));
    } else if (m_wave.values >= m_columnEnd) {
        EndColumn();
    }
    m_min = std::min(m_min, v);
    m_max = std::max(m_max, v);
    ++m_wave.values;
}

void WaveformReducer::AddFull(std::span<const int32_t> values)
{
    for (int32_t v : values)
        Add(int16_t(m_wave.bytesPerValue == 1 ? To8Bit(v) : To16Bit(v)));
}

SoundWaveform WaveformReducer::Finish()
{
    if (m_wave.values > 0)
        EndColumn();
    return std::move(m_wave);
}

std::optional<SoundWaveform> BuildSoundWaveform(
    std::span<const uint8_t> samples, int32_t rate, int32_t channels, int32_t bytesPerValue)
{
    if (!WaveformReducer::Takes(rate, channels, bytesPerValue))
        return std::nullopt;
    WaveSampleFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = 8 * bytesPerValue;
    // Whole frames only.
    const size_t values = samples.size() / size_t(bytesPerValue) / size_t(channels) * size_t(channels);
    std::vector<int32_t> full(values);
    DecodeWaveSamples(format, samples.first(values * size_t(bytesPerValue)), full);
    WaveformReducer reducer(rate, channels, bytesPerValue);
    reducer.AddFull(full);
    return reducer.Finish();
}

LoadedWaveform LoadSoundWaveform(const std::filesystem::path& path)
{
    return ReadSoundWaveform(path, {});
}

LoadedWaveform ReadSoundWaveform(const std::filesystem::path& path, const WaveformProgress& progress)
{
    WaveReader reader(path);
    LoadedWaveform loaded;
    loaded.refused = reader.status() == WaveFileStatus::Refused;
    if (reader.status() == WaveFileStatus::Read && !reader.ok())
        loaded.unreadable = reader.unreadable();
    const int32_t bytesPerValue = reader.format().bitsPerSample == 8 && !reader.format().isFloat ? 1 : 2;
    if (!reader.ok()
        || !WaveformReducer::Takes(reader.format().samplesPerSec, reader.format().channels, bytesPerValue))
        return loaded;
    // Read a block at a time: a long sound takes no more memory than its
    // columns.
    WaveformReducer reducer(reader.format().samplesPerSec, reader.format().channels, bytesPerValue);
    std::vector<int32_t> block;
    for (uint64_t first = 0; first < reader.Frames(); first += kWaveBlockFrames) {
        // A failed read ends the loop but keeps the columns gathered so far, whereas a false from
        // progress returns without a waveform.
        if (!reader.ReadFrames(first, kWaveBlockFrames, block) || block.empty())
            break;
        reducer.AddFull(block);
        if (progress && !progress(first + block.size() / size_t(reader.format().channels), reader.Frames()))
            return loaded;
    }
    loaded.wave = reducer.Finish();
    return loaded;
}

} // namespace kv

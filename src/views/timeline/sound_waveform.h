// The waveform of a sound row: a sound file's samples reduced once, when the
// row is made, to one peak pair per column of the timeline (120 columns per
// second, the timeline's 12 pixels per 100 ms), so that a repaint reads one
// pair per pixel whatever the sound's length.
//
// Plain values. Reading and reducing a file may take long: the rows widget
// does it on a worker and hands the result to the rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv {

constexpr int kWaveformColumnsPerSecond = 120;

struct SoundWaveform {
    int32_t rate = 0; // sample frames per second
    int32_t channels = 0;
    int32_t bytesPerValue = 0; // 1 or 2
    int64_t values = 0; // sample values, all channels together
    // Smallest and largest value over the whole sound (8-bit values as
    // unsigned bytes less 128).
    int16_t lo = 0;
    int16_t hi = 0;
    // Per column: the smallest and largest value in it.
    std::vector<int16_t> columnMin;
    std::vector<int16_t> columnMax;

    // values × 1000 / (channels × rate), ms; 0 for a sound without format.
    int32_t DurationMs() const;
    // The frame count: values ÷ channels (values when channels is 0).
    int64_t Frames() const { return channels > 0 ? values / channels : values; }
    // A silent sound (or one without samples) draws nothing.
    bool Drawable() const { return hi != lo && !columnMin.empty(); }
    // The y of a value in a row whose top is top: trunc(top + 11 +
    // (v − (lo + hi) / 2) / |hi − lo| × 13.2).
    int YOf(int top, int v) const;
};

// Reduces sample values one after the other (channels interleaved) to the
// columns of a waveform, holding no more than one column's peaks.
class WaveformReducer {
public:
    // Whether a waveform of this form can be made: 1 to 8 channels, 8- or
    // 16-bit values, at least 120 values a second.
    static bool Takes(int32_t rate, int32_t channels, int32_t bytesPerValue);
    WaveformReducer(int32_t rate, int32_t channels, int32_t bytesPerValue);
    void Add(int16_t value);
    // Full-scale values (wave_samples.h), at the waveform's bytes per value.
    void AddFull(std::span<const int32_t> values);
    SoundWaveform Finish();

private:
    void EndColumn();

    SoundWaveform m_wave;
    double m_perColumn = 0;
    int64_t m_columnEnd = 0;
    int16_t m_min = INT16_MAX;
    int16_t m_max = INT16_MIN;
};

// Reduces the sample bytes of a PCM sound (8-bit unsigned or 16-bit signed
// little-endian, channels interleaved). None for a format it cannot take.
std::optional<SoundWaveform> BuildSoundWaveform(
    std::span<const uint8_t> samples, int32_t rate, int32_t channels, int32_t bytesPerValue);

// A sound file read a block at a time (WaveReader, any chunk layout, any
// sample form it reads: 16-bit values but for 8-bit files) and reduced, in
// memory bounded by the columns: no wave when the file cannot be read;
// refused when it is no sound file at all (a FIFO, a device, more than a
// WAVE file can hold), which the user is told as a damaged file; for a WAVE
// file whose samples are in a form that is not read, why, for the user.
// Any thread.
struct LoadedWaveform {
    std::optional<SoundWaveform> wave;
    bool refused = false;
    std::string unreadable;
};
LoadedWaveform LoadSoundWaveform(const std::filesystem::path& path);

// The same, told the frames read of all there are after each block;
// returning false stops the reading and leaves no wave.
using WaveformProgress = std::function<bool(uint64_t done, uint64_t total)>;
LoadedWaveform ReadSoundWaveform(const std::filesystem::path& path, const WaveformProgress& progress);

} // namespace kv

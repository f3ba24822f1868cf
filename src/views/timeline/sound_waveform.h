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
#include <optional>
#include <span>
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

// Reduces the sample bytes of a PCM sound (8-bit unsigned or 16-bit signed
// little-endian, channels interleaved). None for a format it cannot take.
std::optional<SoundWaveform> BuildSoundWaveform(
    std::span<const uint8_t> samples, int32_t rate, int32_t channels, int32_t bytesPerValue);

// A sound file read (ReadWaveFile, any chunk layout) and reduced: no wave
// when the file cannot be read or holds no PCM samples of a format above;
// refused when it is no sound file at all (a FIFO, a device, more than a
// WAVE file can hold), which the user is told as a damaged file. Any thread.
struct LoadedWaveform {
    std::optional<SoundWaveform> wave;
    bool refused = false;
};
LoadedWaveform LoadSoundWaveform(const std::filesystem::path& path);

} // namespace kv

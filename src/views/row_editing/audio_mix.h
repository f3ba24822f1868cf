// Mixing several sounds of a project into one new WAVE file, "mix%d.wav" in
// the project folder: 16-bit mono at 22050 Hz. Each sound starts at its own
// offset from the earliest one (exact to the sample); sounds of any number
// of channels take part with their channels mixed down (channel_mixdown.h)
// and every sample form at its top 16 bits (8-bit ones too), so each sounds
// in the mix as loud as it is alone. The sounds are added; only when their
// sum would clip is the whole mix scaled down so that its loudest sample is
// ±32700. A silent mix gives a silent file.
//
// The mix is made in two passes over fixed-size chunks (the peak first,
// then the samples), each reading the part of every sound file that the
// chunk takes (WaveReader) a bounded block at a time, whatever sample rate
// a file claims, so a long mix never holds more than a chunk of sums and a
// block of samples, and progress is told between chunks from the start on:
// a cancel never waits for a whole sound to be read. A mix that a sound
// would blow up far beyond its own size (see kMixGrowthLimit) or beyond what
// a WAVE file holds is refused, naming the sound. The
// file is written as a new hidden file beside its final name (see
// AtomicFile: created afresh, never through a link planted there) and
// renamed over it only when complete. Any thread.
#pragma once

#include "core/sound/wave_reader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

constexpr int32_t kMixRate = 22050;
constexpr int32_t kMixPeak = 32700;
// A sound whose part of the mix would be more than kMixGrowthLimit times
// the size of its own samples and more than kMixGrowthFloor bytes draws a
// small file out to a huge one: most likely its header gives a far too low
// sample rate (an 8-bit 8000 Hz sound grows 5.5 times, one of 1 Hz 22050
// times).
constexpr int64_t kMixGrowthLimit = 16;
constexpr int64_t kMixGrowthFloor = int64_t(64) << 20;

// One sound of the mix: a WAVE file and its start time, with its form as
// the file gave it when it was chosen.
struct MixInput {
    int64_t startMs = 0;
    std::filesystem::path file;
    WaveSampleFormat format;
    uint64_t frames = 0;
};

// One sound of the mix from its file's chunks (no sample is read); none
// when the file's samples cannot be read.
std::optional<MixInput> MixInputOf(
    const WaveReader& reader, const std::filesystem::path& file, int64_t startMs);

// "mix<n>.wav" with the least n from 0 to 998 whose file does not exist in
// the folder; none when all are taken (an existing mix is never replaced).
std::optional<std::string> FreeMixName(const std::filesystem::path& folder);

// The mix's length in samples at kMixRate.
int64_t MixLength(const std::vector<MixInput>& inputs);

// Told the chunks done of all there are, between chunks; returning false
// stops the mix.
using MixProgress = std::function<bool(int64_t done, int64_t total)>;

// Writes the mix of the inputs (the earliest start is the mix's start) to
// `file`. False, with the reason in error, when there is nothing to mix, the
// mix would be too large, a sound cannot be read or the file cannot be written, and with an empty error when
// progress stopped it; a file that was there before stays untouched then, and no part of the mix is left
// behind.
bool WriteMix(const std::filesystem::path& file, const std::vector<MixInput>& inputs,
    std::string* error = nullptr, const MixProgress& progress = {});

} // namespace kv

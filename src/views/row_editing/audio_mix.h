// Mixing several sounds of a project into one new WAVE file, "mix%d.wav" in
// the project folder: 16-bit mono at 22050 Hz. Each sound starts at its own
// offset from the earliest one (exact to the sample), 8-bit values count
// from their middle (128) and stereo pairs are averaged; the sum is scaled
// so that its loudest sample is ±32700. A silent mix gives a silent file.
//
// The mix is made in two passes over fixed-size chunks (the peak first,
// then the scaled samples), so a long mix never holds more than a chunk of
// sums. The file is written as a new hidden file beside its final name (see
// AtomicFile: created afresh, never through a link planted there) and renamed
// over it only when complete. Any thread.
#pragma once

#include "core/sound/wave_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

constexpr int32_t kMixRate = 22050;
constexpr int32_t kMixPeak = 32700;

// One sound of the mix: a PCM WAVE file's bytes and its start time.
struct MixInput {
    int64_t startMs = 0;
    std::vector<uint8_t> bytes; // the whole file
    WavInfo info;
};

// One sound of the mix from its file (ReadWaveFile); none when the file is
// not a PCM WAVE file with a rate and channels.
std::optional<MixInput> MixInputOf(WaveFile file, int64_t startMs);

// "mix<n>.wav" with the least n from 0 to 998 whose file does not exist in
// the folder; none when all are taken (an existing mix is never replaced).
std::optional<std::string> FreeMixName(const std::filesystem::path& folder);

// The mix's length in samples at kMixRate.
int64_t MixLength(const std::vector<MixInput>& inputs);

// Told the chunks done of all there are, between chunks; returning false
// stops the mix.
using MixProgress = std::function<bool(int64_t done, int64_t total)>;

// Writes the mix of the inputs (the earliest start is the mix's start) to
// `file`. False, with the reason in error, when there is nothing to mix or
// the file cannot be written, and with an empty error when progress stopped
// it; a file that was there before stays untouched then, and no part of the
// mix is left behind.
bool WriteMix(const std::filesystem::path& file, const std::vector<MixInput>& inputs,
    std::string* error = nullptr, const MixProgress& progress = {});

} // namespace kv

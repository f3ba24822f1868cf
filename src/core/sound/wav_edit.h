// New WAVE files made from WAVE files held in memory (read with
// snd_get_wav_info): two sounds joined, a stretch of time removed, or only the
// part before or after a point.
//
// Each new file starts with "RIFF" and "WAVE", keeps the source's chunks that
// come before its sample data as they are, carries the source's format chunk
// also when that comes after the samples (chunks may be in any order), and ends
// with one data chunk; its RIFF and data sizes are what the new file holds.
// Other chunks after the source's samples are not copied. Positions in
// milliseconds are turned into bytes and moved up to a whole sample frame, so
// channels never swap. Nothing is read past the bytes given; a damaged file
// gives a shorter sound, not a bad read.
//
// The Build functions return the new file's bytes, or nothing when there is
// nothing to write; the snd_write_* functions write those bytes to a path
// through a temporary file, read the file back, and return true only when it
// holds those bytes: callers may then delete the source. On false no new
// file is left at the path. Stateless; any thread.
#pragma once

#include "core/sound/wav_chunks.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace kv {

// The first sound, then the second sound starting `ms` milliseconds into the
// first one's samples: the first sound is cut there, or followed by silence up
// to there. Both sounds must have the same rate, channels and sample size.
std::optional<std::vector<uint8_t>> BuildWavDelayed(const WavInfo& first, const WavInfo& second,
    std::span<const uint8_t> firstBytes, std::span<const uint8_t> secondBytes, int32_t ms);

// The sound without the `lengthMs` milliseconds that start at `fromMs`.
// Nothing when the cut starts at or after the end of the samples.
std::optional<std::vector<uint8_t>> BuildWavCut(
    const WavInfo& info, std::span<const uint8_t> bytes, int32_t fromMs, int32_t lengthMs);

// The part before (keepAfter false) or from (true) a split point. The split
// point is info.frameCount, counted like snd_get_wav_info's frame count (in
// samples of one channel, bytesPerSample each).
std::optional<std::vector<uint8_t>> BuildWavTrim(
    const WavInfo& info, std::span<const uint8_t> bytes, bool keepAfter);

bool snd_write_wav_delayed(const std::filesystem::path& path, const WavInfo& first, const WavInfo& second,
    std::span<const uint8_t> firstBytes, std::span<const uint8_t> secondBytes, int32_t ms);
bool snd_write_wav_cut(const std::filesystem::path& path, const WavInfo& info, std::span<const uint8_t> bytes,
    int32_t fromMs, int32_t lengthMs);
bool snd_write_wav_trim(
    const std::filesystem::path& path, const WavInfo& info, std::span<const uint8_t> bytes, bool keepAfter);

} // namespace kv

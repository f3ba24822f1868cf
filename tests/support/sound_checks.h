// Sound files made and read by sox, lame and ffmpeg, for tests of our WAVE and
// MP3 code. Every call runs the program with an argument list and fails the
// current test (ADD_FAILURE) when the program does not succeed.
#pragma once

#include "support/disk_audio.h" // readFileBytes

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

// A sine tone (two tones for stereo, so the channels differ) made by sox.
void makeToneWav(const std::filesystem::path& path, int rate, int channels, int bits, double seconds);

// A number that soxi prints for a file: "-r" rate, "-c" channels, "-s"
// samples per channel, "-D" duration in seconds, "-b" bits. -1 on failure.
double soxiValue(const std::string& flag, const std::filesystem::path& path);

// The samples of a sound file as sox reads them, as raw little-endian bytes in
// the file's own sample format.
std::vector<uint8_t> soxRawSamples(const std::filesystem::path& path);

// Duration in seconds of an MP3 file as ffmpeg decodes it (every frame is
// decoded, not estimated from the bit rate). -1 on failure.
double ffmpegDecodedSeconds(const std::filesystem::path& path);

// A sound file (or the streams of a movie that `map` picks, as ffmpeg's
// "-map" arguments) decoded by ffmpeg to mono 16-bit samples at `rate`,
// through the raw file `raw`.
std::vector<int16_t> decodeToMono(const std::filesystem::path& input, const std::filesystem::path& raw,
    const std::vector<std::string>& map, int rate);

} // namespace kvtest

// SDL's disk audio driver for tests: capture devices read a raw PCM file,
// playback devices write one. Call before the first audio device of the
// process opens (the driver is chosen when SDL's audio starts; the files and
// the delay are read when a device opens).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

// delayMs: SDL's pause per buffer; -1 keeps SDL's real-time pacing, 0 runs
// unthrottled.
void useDiskAudio(
    const std::filesystem::path& captureInput, const std::filesystem::path& playbackOutput, int delayMs);

// A sine tone made by sox as raw signed 16-bit (or unsigned 8-bit) mono PCM at
// half amplitude; fails the test when sox fails.
std::vector<uint8_t> makeTone(
    const std::filesystem::path& rawFile, int samplesPerSecond, int bits, double seconds, int frequency);

// sox's "stat" figures of a file sox can read.
struct SoxStat {
    double lengthSeconds = -1;
    double roughFrequency = -1;
    double rmsAmplitude = -1;
};
SoxStat soxStat(const std::filesystem::path& wavFile);

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);

} // namespace kvtest

// SDL's disk audio driver for tests: capture devices read a raw PCM file,
// playback devices write one. Make it before the first audio device of the
// process opens (the driver is chosen when SDL's audio starts; the files and
// the delay are read when a device opens).
#pragma once

#include "support/scoped_env.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

// The disk driver's settings in the environment for the lifetime of the
// object. delayMs: SDL's pause per buffer; -1 keeps SDL's real-time pacing,
// 0 runs unthrottled.
class DiskAudio {
public:
    DiskAudio(
        const std::filesystem::path& captureInput, const std::filesystem::path& playbackOutput, int delayMs);

private:
    ScopedEnv m_driver, m_input, m_output, m_delay;
};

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

// Waits (at most 30 s) until the playback file holds bytes somewhere in it,
// followed by at least `after` more bytes: the disk driver writes each buffer
// after the device has taken it. The file's bytes as they then stand.
std::vector<uint8_t> waitForPlayback(
    const std::filesystem::path& playbackOutput, const std::vector<uint8_t>& bytes, size_t after = 0);

} // namespace kvtest

/*
 * Makes raw PCM test tones, reads files back and measures sound with sox, around SDL's disk audio
 * driver. The driver's settings live in environment guards, so a DiskAudio object has to outlive
 * the opening of the devices. A failing sox run is recorded as a gtest expectation that does not
 * stop the test, so the helpers still return whatever they could read.
 */
#include "disk_audio.h"

#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace kvtest {

DiskAudio::DiskAudio(
    const std::filesystem::path& captureInput, const std::filesystem::path& playbackOutput, int delayMs)
    : m_driver("SDL_AUDIODRIVER", "disk")
    , m_input("SDL_DISKAUDIOFILEIN", captureInput.string())
    , m_output("SDL_DISKAUDIOFILE", playbackOutput.string())
    , m_delay("SDL_DISKAUDIODELAY", delayMs < 0 ? std::nullopt : std::optional(std::to_string(delayMs)))
{
}

std::vector<uint8_t> makeTone(
    const std::filesystem::path& rawFile, int samplesPerSecond, int bits, double seconds, int frequency)
{
    ProgramResult r = runProgram(
        { "sox", "-n", "-r", std::to_string(samplesPerSecond), "-c", "1", "-b", std::to_string(bits), "-e",
            bits == 8 ? "unsigned-integer" : "signed-integer", "-t", "raw", rawFile.string(), "synth",
            std::to_string(seconds), "sine", std::to_string(frequency), "vol", "0.5" });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return readFileBytes(rawFile);
}

SoxStat soxStat(const std::filesystem::path& wavFile)
{
    ProgramResult r = runProgram({ "sox", wavFile.string(), "-n", "stat" });
    EXPECT_EQ(r.exitCode, 0) << r.output;
    SoxStat stat;
    std::istringstream lines(r.output);
    std::string line;
    // Captures `line` by reference, so each call tests the line the loop has just fetched. For
    // example, "Length (seconds):  2.000000" stores 2.0; a figure without a matching line stays at
    // -1.
    auto valueOf = [&](const char* key, double& out) {
        if (line.rfind(key, 0) == 0)
            out = std::atof(line.substr(line.find(':') + 1).c_str());
    };
    while (std::getline(lines, line)) {
        valueOf("Length (seconds)", stat.lengthSeconds);
        valueOf("Rough   frequency", stat.roughFrequency);
        valueOf("RMS     amplitude", stat.rmsAmplitude);
    }
    return stat;
}

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as empty, so polling may begin before it exists.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> waitForPlayback(
    const std::filesystem::path& playbackOutput, const std::vector<uint8_t>& bytes, size_t after)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        std::vector<uint8_t> written = readFileBytes(playbackOutput);
        const auto found = std::search(written.begin(), written.end(), bytes.begin(), bytes.end());
        // The distance to the end includes the match itself: 100 bytes found at offset 200 with
        // `after` 50 need a file of 350. On time-out the last reading is returned without a
        // failure, so callers must check it.
        if ((found != written.end() && size_t(written.end() - found) >= bytes.size() + after)
            || std::chrono::steady_clock::now() > end)
            return written;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace kvtest

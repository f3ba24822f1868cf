#include "disk_audio.h"

#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kvtest {

void useDiskAudio(
    const std::filesystem::path& captureInput, const std::filesystem::path& playbackOutput, int delayMs)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", captureInput.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", playbackOutput.c_str(), 1);
    if (delayMs < 0)
        unsetenv("SDL_DISKAUDIODELAY");
    else
        setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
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
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace kvtest

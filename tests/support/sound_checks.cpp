/*
 * Makes and measures sound files for tests by running sox, soxi and ffmpeg. A tool that fails is
 * recorded as a non-fatal test failure, so the helpers go on and return -1 or whatever bytes they
 * can read.
 */
#include "sound_checks.h"

#include "run_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kvtest {

namespace {

ProcessResult mustRun(const std::vector<std::string>& argv)
{
    // The result comes back even after a failure, so callers must look at ok() before using the
    // output.
    ProcessResult p = runProcess(argv, std::chrono::seconds(60));
    if (!p.ok())
        ADD_FAILURE() << argv[0] << " failed: " << p.err;
    return p;
}

} // namespace

void makeToneWav(const std::filesystem::path& path, int rate, int channels, int bits, double seconds)
{
    // WAV stores 8-bit samples unsigned and wider ones signed, hence the choice of encoding.
    std::vector<std::string> argv = { "sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels),
        "-b", std::to_string(bits), "-e", bits == 8 ? "unsigned-integer" : "signed-integer", path.string(),
        "synth", std::to_string(seconds), "sine", "440" };
    // The second channel gets its own pitch, so the two can be told apart.
    if (channels == 2)
        argv.insert(argv.end(), { "sine", "660" });
    argv.insert(argv.end(), { "vol", "0.5" });
    mustRun(argv);
}

double soxiValue(const std::string& flag, const std::filesystem::path& path)
{
    ProcessResult p = mustRun({ "soxi", flag, path.string() });
    // stod stops at the newline soxi prints after the number.
    return p.ok() ? std::stod(p.out) : -1;
}

std::vector<uint8_t> soxRawSamples(const std::filesystem::path& path)
{
    TempDir dir;
    std::filesystem::path raw = dir / "samples.raw";
    mustRun({ "sox", path.string(), "-t", "raw", raw.string() });
    return readFileBytes(raw);
}

double ffmpegDecodedSeconds(const std::filesystem::path& path)
{
    TempDir dir;
    std::filesystem::path wav = dir / "decoded.wav";
    ProcessResult p
        = mustRun({ "ffmpeg", "-v", "error", "-nostdin", "-y", "-i", path.string(), wav.string() });
    // Measures the decoded samples rather than trusting a duration stated in the input's header.
    return p.ok() ? soxiValue("-D", wav) : -1;
}

std::vector<int16_t> decodeToMono(const std::filesystem::path& input, const std::filesystem::path& raw,
    const std::vector<std::string>& map, int rate)
{
    std::vector<std::string> argv = { "ffmpeg", "-v", "error", "-nostdin", "-y", "-i", input.string() };
    // ffmpeg applies options to the file named next, so these must stand between the input and the
    // output.
    argv.insert(argv.end(), map.begin(), map.end());
    argv.insert(argv.end(), { "-ac", "1", "-ar", std::to_string(rate), "-f", "s16le", raw.string() });
    const ProcessResult p = runProcess(argv);
    EXPECT_TRUE(p.ok()) << p.err;
    const std::vector<uint8_t> bytes = readFileBytes(raw);
    // Two bytes make a sample and an odd last byte is left out: 5 bytes give 2 samples, and 4
    // bytes are copied. The copy takes the s16le data as it is, which suits a little-endian
    // machine.
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

} // namespace kvtest

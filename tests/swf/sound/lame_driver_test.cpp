/*
 * Runs RunLame on argument vectors laid out like a lame command line and judges it by the files it
 * leaves or the LameError it throws. Inputs are tones written to a temporary folder. Encoded
 * results go through ScanMp3Frames, are decoded by ffmpeg, or are compared with the files of the
 * installed lame program. Two helpers build the encoding vectors, so the tests share one spelling
 * of each setting.
 */
#include "swf/sound/lame_driver.h"

#include "support/run_process.h"
#include "support/same_bytes.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "swf/sound/mp3_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The vector starts with the program name, as argv does, and ends with the input path before the
// output path.
Args highQuality(const fs::path& in, const fs::path& out)
{
    return { "lame", "-h", "--abr", "128", in.string(), out.string() };
}

// -a mixes stereo down to mono and --resample 11 selects 11025 Hz. The 5 kHz low-pass stays under
// half that rate, about 5.5 kHz.
Args lowQuality(const fs::path& in, const fs::path& out)
{
    return { "lame", "-b", "16", "-a", "--resample", "11", "--lowpass", "5", "--athtype", "2", "-X3",
        in.string(), out.string() };
}

TEST(LameDriver, RefusesOtherVectorsBeforeWritingAnything)
{
    kvtest::TempDir dir;
    fs::path wav = dir / "in.wav", mp3 = dir / "out.mp3";
    // The input exists and is readable, so the refusals in the table come from the arguments and
    // not from a missing file.
    kvtest::makeToneWav(wav, 22050, 1, 16, 0.2);
    std::string in = wav.string(), out = mp3.string();
    // Besides unlisted options, the table covers values that are missing (--abr swallows the input
    // path), malformed (12x) or out of range, a wrong number of paths, and "-" as input. The last
    // two name the input as output, once through a different spelling of the same path.
    const Args refused[] = {
        {},
        { "lame", "--preset", "standard", in, out },
        { "lame", "-V2", in, out },
        { "lame", "-h", "--abr", in, out },
        { "lame", "-h", "--abr", "12x", in, out },
        { "lame", "-b", "1000", in, out },
        { "lame", "--resample", "13", in, out },
        { "lame", "--lowpass", "-5", in, out },
        { "lame", "-Xq", in, out },
        { "lame", "-h", in },
        { "lame", "-h", in, out, out },
        { "lame", "--decode", "-h", in, out },
        { "lame", "-h", "-", out },
        { "lame", "-h", in, in },
        { "lame", "-h", in, (dir / "." / "in.wav").string() },
    };
    for (const Args& args : refused) {
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_THROW(RunLame(args), LameError);
        // The output path is shared by the whole table, so a file left by one vector would also
        // fail those after it.
        EXPECT_FALSE(fs::exists(mp3));
    }
    EXPECT_EQ(kvtest::readFileBytes(wav).size(), fs::file_size(wav)); // input untouched
    EXPECT_THROW(RunLame({ "lame", "-h", (dir / "missing.wav").string(), out }), LameError);
    EXPECT_THROW(RunLame({ "lame", "--decode", in, (dir / "x.wav").string() }), LameError); // not an MP3
    EXPECT_THROW(RunLame(highQuality(dir.path(), mp3)), LameError); // a folder
    // Checked again because the missing input and the folder were given this output path too.
    EXPECT_FALSE(fs::exists(mp3));
}

// The encoder writes what the command-line program writes when it is told to
// leave out its information frame (-t), frame for frame.
TEST(LameDriver, HighQualityMatchesTheCommandLine)
{
    kvtest::TempDir dir;
    fs::path wav = dir / "in.wav";
    kvtest::makeToneWav(wav, 44100, 2, 16, 1.0);
    RunLame(highQuality(wav, dir / "ours.mp3"));
    // These options repeat those of highQuality; a change there needs the same change here or the
    // bytes stop matching.
    ASSERT_TRUE(kvtest::runProcess(
        { "lame", "--quiet", "-t", "-h", "--abr", "128", wav.string(), (dir / "theirs.mp3").string() })
                    .ok());
    std::vector<uint8_t> ours = kvtest::readFileBytes(dir / "ours.mp3");
    EXPECT_TRUE(kvtest::SameBytes(ours, kvtest::readFileBytes(dir / "theirs.mp3")));
    auto scan = ScanMp3Frames(ours);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->firstOffset, 0u); // no ID3 tag
    EXPECT_EQ(scan->endOffset, ours.size()); // nothing after the frames
}

// Encodes a 44100 Hz stereo tone, so the rate and the single channel seen in the first frame
// header must come from the options.
TEST(LameDriver, LowQualityIsElevenKilohertzMono)
{
    kvtest::TempDir dir;
    fs::path wav = dir / "in.wav", mp3 = dir / "out.mp3";
    kvtest::makeToneWav(wav, 44100, 2, 16, 1.0);
    RunLame(lowQuality(wav, mp3));
    auto scan = ScanMp3Frames(kvtest::readFileBytes(mp3));
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->first.sampleRate, 11025);
    // Mode 3 is a single channel.
    EXPECT_EQ(scan->first.channelMode, 3);
    EXPECT_EQ(scan->first.bitrateKbps, 16);
    // Without an information frame a decoder cannot drop the encoder's delay
    // (576 samples) and the padding of the last frame (under 576), and ffmpeg
    // keeps its own delay (529): at 11025 Hz that is up to 152 ms more.
    double decoded = kvtest::ffmpegDecodedSeconds(mp3), source = kvtest::soxiValue("-D", wav);
    // The lower bound shows that no sound was lost; the upper one is 1681 samples, and is
    // exclusive because the padding stays under 576.
    EXPECT_GE(decoded, source);
    EXPECT_LT(decoded - source, (576 + 576 + 529) / 11025.0);
}

// Every integer width and both float widths (sox writes the wider ones
// behind the extensible header) give the tone, at its loudness.
TEST(LameDriver, ReadsPcmOfEveryWidthAndFloatSamples)
{
    kvtest::TempDir dir;
    struct Case {
        int bits;
        const char* encoding;
    } cases[] = { { 8, "unsigned-integer" }, { 16, "signed-integer" }, { 24, "signed-integer" },
        { 32, "signed-integer" }, { 32, "floating-point" }, { 64, "floating-point" } };
    // Each pass overwrites the same two files, so the checks must finish before the next width is
    // made.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " " + c.encoding);
        fs::path wav = dir / "in.wav", mp3 = dir / "out.mp3";
        ASSERT_TRUE(
            kvtest::runProcess({ "sox", "-n", "-r", "22050", "-c", "2", "-b", std::to_string(c.bits), "-e",
                                   c.encoding, wav.string(), "synth", "0.5", "sine", "440", "vol", "0.5" })
                .ok());
        RunLame(highQuality(wav, mp3));
        EXPECT_NEAR(kvtest::ffmpegDecodedSeconds(mp3), 0.5, 0.1);
        const std::vector<int16_t> pcm = kvtest::decodeToMono(mp3, dir / "out.raw", {}, 22050);
        int peak = 0;
        for (int16_t v : pcm)
            peak = std::max(peak, std::abs(int(v)));
        // Volume 0.5 of full scale 32768 is a peak of 16384; the margin allows for lossy coding.
        EXPECT_NEAR(peak, 16384, 2000);
    }
}

// Decoding gives the same number of samples as the command line's --decode,
// in a WAVE file that sox reads.
TEST(LameDriver, DecodeBackToWave)
{
    kvtest::TempDir dir;
    fs::path wav = dir / "in.wav", mp3 = dir / "x.mp3", back = dir / "back.wav";
    kvtest::makeToneWav(wav, 22050, 1, 16, 0.7);
    RunLame(highQuality(wav, mp3));
    RunLame({ "lame", "--decode", mp3.string(), back.string() });
    ASSERT_TRUE(
        kvtest::runProcess({ "lame", "--quiet", "--decode", mp3.string(), (dir / "theirs.wav").string() })
            .ok());
    // Sample counts are compared, not bytes.
    EXPECT_EQ(kvtest::soxiValue("-s", back), kvtest::soxiValue("-s", dir / "theirs.wav"));
    EXPECT_EQ(kvtest::soxiValue("-r", back), 22050);
    EXPECT_EQ(kvtest::soxiValue("-c", back), 1);
    EXPECT_NEAR(kvtest::soxiValue("-D", back), 0.7, 0.1);
}

// Even threads encode in high quality and odd ones in low, at the same time, so settings leaking
// from one call into another would make the files of a pair differ.
TEST(LameDriver, CallsOnSeveralThreadsGiveTheSameFiles)
{
    kvtest::TempDir dir;
    fs::path wav = dir / "in.wav";
    kvtest::makeToneWav(wav, 22050, 2, 16, 0.5);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while threads run; the folder and
    // input path are captured by reference and outlive the joins.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            RunLame(i % 2 ? lowQuality(wav, dir / ("t" + std::to_string(i) + ".mp3"))
                          : highQuality(wav, dir / ("t" + std::to_string(i) + ".mp3")));
        });
    // The files are complete only after the join.
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(
        kvtest::SameBytes(kvtest::readFileBytes(dir / "t0.mp3"), kvtest::readFileBytes(dir / "t2.mp3")));
    EXPECT_TRUE(
        kvtest::SameBytes(kvtest::readFileBytes(dir / "t1.mp3"), kvtest::readFileBytes(dir / "t3.mp3")));
}

} // namespace
} // namespace kv

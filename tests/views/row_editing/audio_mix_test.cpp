/*
 * Checks the mixing of several wave files into one 16-bit mono file at 22050 Hz. Input writes a
 * small wave file and turns it into a mix input through WaveReader, WriteMix produces the mix, and
 * ReadFile and Samples take the result apart for comparison. The input files live in a folder of
 * their own, so the tests can count what WriteMix leaves in the target folder. The later tests
 * cover the choice of names, refused mixes and symbolic links.
 */
#include "views/row_editing/audio_mix.h"

#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace kvtest::wavefile;

// A PCM input from sample values, in a file of its own: 8-bit values are the
// file's bytes, 16-bit values are signed; stereo values alternate left and
// right.
kv::MixInput Input(int64_t startMs, uint32_t rate, uint16_t channels, uint16_t bits, std::vector<int> values)
{
    Bytes data;
    for (int v : values) {
        // 8-bit wave samples are unsigned with silence at 128, so 228 means +100 and 28 means
        // -100. 16-bit samples are signed, and the casts keep the bit pattern of negative values.
        if (bits == 8)
            data.push_back(uint8_t(v));
        else
            put16(data, uint16_t(int16_t(v)));
    }
    // A MixInput refers to its file by path, so the folder must outlive this call. The counter
    // gives each input its own name; otherwise two inputs of one mix would overwrite each other.
    static kvtest::TempDir inputs;
    static int count = 0;
    const auto path = inputs / ("in" + std::to_string(count++) + ".wav");
    const Bytes bytes = riff({ chunk("fmt ", fmtBody(1, channels, rate, bits)), chunk("data", data) });
    // The temporary stream closes at the end of this statement, so the file is complete before
    // WaveReader opens it below.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto input = kv::MixInputOf(kv::WaveReader(path), path, startMs);
    EXPECT_TRUE(input) << path;
    // An input that could not be read has already failed the test above; the empty one returned
    // here avoids reading a missing value.
    return input.value_or(kv::MixInput {});
}

// A file that cannot be opened gives an empty vector, so a comparison fails instead of crashing.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& file)
{
    std::vector<int16_t> s;
    // Samples start after the 44 header bytes, low byte first. A lone byte at the end would be
    // ignored.
    for (size_t i = 44; i + 1 < file.size(); i += 2)
        s.push_back(int16_t(uint16_t(file[i] | file[i + 1] << 8)));
    return s;
}

TEST(AudioMix, SoundsAtTheirExactOffsetsAtTheirOwnLevelInAPlainHeader)
{
    kvtest::TempDir dir;
    const auto path = dir / "mix0.wav";
    // The second sound starts 1500 ms after the first: 33075 samples at 22050 Hz.
    ASSERT_TRUE(kv::WriteMix(
        path, { Input(10000, 22050, 1, 16, { 1000, -2000, 500 }), Input(11500, 22050, 1, 16, { 4000 }) }));
    const std::vector<uint8_t> file = ReadFile(path);
    // The single sample of the second sound lands at index 1500 * 22050 / 1000 = 33075, which
    // makes 33076 samples. The first sound's start of 10000 ms adds no silence: the mix begins
    // with the earliest sound.
    const uint32_t length = 33076;
    Bytes header = { 'R', 'I', 'F', 'F' };
    // The RIFF size leaves out its own first 8 bytes: the other 36 header bytes plus two bytes per
    // sample.
    put32(header, 2 * length + 36);
    for (char c : std::string("WAVEfmt "))
        header.push_back(uint8_t(c));
    put32(header, 16);
    const Bytes fmt = fmtBody(1, 1, 22050, 16);
    header.insert(header.end(), fmt.begin(), fmt.end());
    for (char c : std::string("data"))
        header.push_back(uint8_t(c));
    put32(header, 2 * length);
    // Must come before the comparison, which takes the first 44 bytes without a check of its own.
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 44), header);

    const std::vector<int16_t> s = Samples(file);
    ASSERT_EQ(s.size(), length);
    EXPECT_EQ((std::array { s[0], s[1], s[2], s[3], s[33074], s[33075] }),
        (std::array<int16_t, 6> { 1000, -2000, 500, 0, 0, 4000 }));

    // sox reads the same.
    EXPECT_EQ(kvtest::soxiValue("-r", path), 22050);
    EXPECT_EQ(kvtest::soxiValue("-c", path), 1);
    EXPECT_EQ(kvtest::soxiValue("-b", path), 16);
    EXPECT_EQ(kvtest::soxiValue("-s", path), length);
    EXPECT_EQ(kvtest::soxRawSamples(path), std::vector<uint8_t>(file.begin() + 44, file.end()));
}

TEST(AudioMix, SampleFormatsAndRates)
{
    struct Case {
        const char* what;
        std::vector<kv::MixInput> inputs;
        // The mix has 22050 samples a second whatever the inputs have. An 11025-Hz sample is
        // therefore held for two mix samples, and at 44100 Hz every second sample is taken as it
        // is, 1, 3, 5, with no averaging.
        std::vector<int16_t> samples;
    };
    // In the clipping case the sums are 60000, 0 and -40000. The peak is brought to 32700, a
    // factor of 0.545, which turns -40000 into -21800. A lone sound that reaches 32767 does not
    // clip and is left alone. An 8-bit value counts 256 times its distance from 128: (228 - 128) *
    // 256 = 25600. Channels are averaged: 138 and 130 give 134, which is 6 * 256 = 1536.
    const Case cases[] = {
        { "overlapping sounds add up",
            { Input(0, 22050, 1, 16, { 100, 200 }), Input(0, 22050, 1, 16, { 100, -600 }) }, { 200, -400 } },
        // Only a sum that would clip is scaled, all of it alike.
        { "a sum that would clip is scaled down",
            { Input(0, 22050, 1, 16, { 30000, 100, -20000 }),
                Input(0, 22050, 1, 16, { 30000, -100, -20000 }) },
            { 32700, 0, -21800 } },
        { "one loud sound stays as it is", { Input(0, 22050, 1, 16, { 32767, -32768 }) }, { 32767, -32768 } },
        { "8-bit at the level of 16-bit",
            { Input(0, 22050, 1, 8, { 228, 28 }), Input(0, 22050, 1, 16, { 0, 1000 }) }, { 25600, -24600 } },
        { "stereo pairs averaged", { Input(0, 22050, 2, 16, { 301, -101, -300, 100 }) }, { 100, -100 } },
        { "8-bit stereo", { Input(0, 22050, 2, 8, { 138, 130, 118, 126 }) }, { 1536, -1536 } },
        { "three channels mixed down", { Input(0, 22050, 3, 16, { 30, 60, 90, -3, -6, -9 }) }, { 60, -6 } },
        { "six channels mixed down", { Input(0, 22050, 6, 16, { 60, 60, 60, 60, 60, 0 }) }, { 50 } },
        { "a slower sound takes the samples it holds", { Input(0, 11025, 1, 16, { 10, -20 }) },
            { 10, 10, -20, -20 } },
        { "a faster sound gives the sample at each mix sample's time",
            { Input(0, 44100, 1, 16, { 1, 2, 3, 4, 5, 6 }) }, { 1, 3, 5 } },
        { "silence stays silent", { Input(0, 22050, 1, 16, { 0, 0, 0 }) }, { 0, 0, 0 } },
    };
    kvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "mix.wav";
        // The cases share one path, so WriteMix does replace an existing file. Keeping older mixes
        // is up to the caller, who gets an unused name from FreeMixName.
        ASSERT_TRUE(kv::WriteMix(path, c.inputs));
        EXPECT_EQ(Samples(ReadFile(path)), c.samples);
    }
}

TEST(AudioMix, NamesNeverReplaceAnExistingMixAndFailuresLeaveNoFile)
{
    kvtest::TempDir dir;
    EXPECT_EQ(kv::FreeMixName(dir.path()), "mix0.wav");
    for (int n = 0; n < 3; ++n)
        std::ofstream(dir / ("mix" + std::to_string(n) + ".wav")) << "x";
    EXPECT_EQ(kv::FreeMixName(dir.path()), "mix3.wav");
    for (int n = 3; n <= 998; ++n)
        std::ofstream(dir / ("mix" + std::to_string(n) + ".wav")) << "x";
    // With mix0 to mix998 taken there is no name left to offer; mix999 is not tried.
    EXPECT_EQ(kv::FreeMixName(dir.path()), std::nullopt);

    std::string error;
    EXPECT_FALSE(kv::WriteMix(dir / "missing" / "mix.wav", { Input(0, 22050, 1, 16, { 1 }) }, &error));
    EXPECT_FALSE(error.empty());
    // A sound whose header claims 1 Hz would blow 6 kB up to a mix of
    // 126 MB: refused, naming the sound.
    kv::MixInput slow = Input(0, 22050, 1, 16, std::vector<int>(3000, 1));
    // Changes only the format held in memory. 3000 samples at 1 Hz last 3000 s, and 3000 * 22050 *
    // 2 bytes are about 126 MB.
    slow.format.samplesPerSec = 1;
    error.clear();
    EXPECT_FALSE(kv::WriteMix(dir / "mix5.wav", { Input(0, 22050, 1, 16, { 1 }), slow }, &error));
    EXPECT_NE(error.find("126 MB made of the 6 kB of " + slow.file.filename().string() + " (1 Hz)"),
        std::string::npos)
        << error;
    // The refused mix was aimed at a name already in use, and the old content must survive.
    EXPECT_EQ(ReadFile(dir / "mix5.wav"), (std::vector<uint8_t> { 'x' }));
    // Just mix0 to mix998 remain, so neither failed call left an unfinished file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 999);
}

TEST(AudioMix, LinksPlantedBesideTheMixAreNeverWrittenThrough)
{
    // Links at the names a writer might use for its unfinished file point
    // outside the project folder; the mix must not reach their targets.
    kvtest::TempDir outside;
    kvtest::TempDir dir;
    const auto path = dir / "mix0.wav";
    std::ofstream(outside / "keep") << "theirs";
    for (const char* name : { "mix0.wav.part", ".mix0.wav.part", "mix0.wav.tmp" })
        std::filesystem::create_symlink(outside / "keep", dir / name);
    // A dangling link at the mix's own name is replaced, not followed.
    std::filesystem::create_symlink(outside / "absent", path);

    ASSERT_TRUE(kv::WriteMix(path, { Input(0, 22050, 1, 16, { 100, -200 }) }));
    EXPECT_EQ(Samples(ReadFile(path)), (std::vector<int16_t> { 100, -200 }));
    EXPECT_EQ(ReadFile(outside / "keep"), (std::vector<uint8_t> { 't', 'h', 'e', 'i', 'r', 's' }));
    // is_symlink looks at the name itself, while exists would follow a link. Together the two
    // checks show that a real file took the link's place and that the link's target was not
    // created.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(std::filesystem::exists(outside / "absent"));
    // Nothing else is left in the folder: the three links and the mix.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);
}

} // namespace

#include "core/sound/wav_edit.h"

#include "support/run_process.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

struct Sound {
    fs::path path;
    Bytes bytes;
    WavInfo info;
};

Sound tone(const kvtest::TempDir& dir, const std::string& name, int rate, int channels, double seconds)
{
    Sound s;
    s.path = dir / name;
    kvtest::makeToneWav(s.path, rate, channels, 16, seconds);
    s.bytes = kvtest::readFileBytes(s.path);
    s.info = snd_get_wav_info(name.c_str(), s.bytes);
    return s;
}

uint32_t le32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The written file's sizes agree with its length, and sox reads it.
void expectConsistent(const fs::path& path)
{
    Bytes out = kvtest::readFileBytes(path);
    ASSERT_GE(out.size(), 44u);
    EXPECT_EQ(le32(out, 4), out.size() - 8);
    WavInfo info = snd_get_wav_info("out", out);
    EXPECT_EQ(le32(out, size_t(info.dataOffset) - 4), out.size() - size_t(info.dataOffset));
    EXPECT_EQ(kvtest::soxiValue("-s", path) * info.channels * info.bytesPerSample,
        double(out.size() - size_t(info.dataOffset)));
}

// Cutting, trimming and splitting give the same samples as sox's trim effect
// on the same file, at the sample frame the milliseconds round up to.
TEST(WavEdit, SampleExactAgainstSoxTrim)
{
    kvtest::TempDir dir;
    Sound mono = tone(dir, "mono.wav", 22050, 1, 2.0);
    Sound stereo = tone(dir, "stereo.wav", 44100, 2, 0.5);
    struct Case {
        const char* what;
        const Sound& src;
        int fromMs, lengthMs;
        std::vector<std::string> soxTrim;
    } cases[] = {
        // 1000 ms for 500 ms out of 22050 Hz mono 16-bit: 22050 bytes removed
        // 44100 bytes into the samples.
        { "mono cut", mono, 1000, 500, { "0", "=22050s", "=33075s" } },
        { "mono cut to the end", mono, 1500, 5000, { "0", "=33075s" } },
        // 3 ms of 44.1 kHz stereo is 132.3 frames and 7 ms 308.7: both move up
        // to a whole frame, so left and right stay in place.
        { "stereo cut", stereo, 3, 7, { "0", "=133s", "=442s" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path ours = dir / "ours.wav", theirs = dir / "theirs.wav";
        ASSERT_TRUE(snd_write_wav_cut(ours, c.src.info, c.src.bytes, c.fromMs, c.lengthMs));
        std::vector<std::string> argv = { "sox", c.src.path.string(), theirs.string(), "trim" };
        argv.insert(argv.end(), c.soxTrim.begin(), c.soxTrim.end());
        ASSERT_TRUE(kvtest::runProcess(argv).ok());
        EXPECT_EQ(kvtest::soxRawSamples(ours), kvtest::soxRawSamples(theirs));
        expectConsistent(ours);
    }

    for (bool keepAfter : { false, true }) {
        SCOPED_TRACE(keepAfter ? "after" : "before");
        WavInfo at = stereo.info;
        at.frameCount = 2 * 5000 + 1; // an odd count moves down to a whole frame
        fs::path ours = dir / "trim.wav", theirs = dir / "trim_sox.wav";
        ASSERT_TRUE(snd_write_wav_trim(ours, at, stereo.bytes, keepAfter));
        std::vector<std::string> argv = { "sox", stereo.path.string(), theirs.string(), "trim" };
        if (keepAfter)
            argv.push_back("5000s");
        else
            argv.insert(argv.end(), { "0", "=5000s" });
        ASSERT_TRUE(kvtest::runProcess(argv).ok());
        EXPECT_EQ(kvtest::soxRawSamples(ours), kvtest::soxRawSamples(theirs));
        expectConsistent(ours);
    }
}

TEST(WavEdit, JoinPlacesTheSecondSoundAfterALead)
{
    kvtest::TempDir dir;
    Sound first = tone(dir, "first.wav", 22050, 1, 0.2); // 8820 sample bytes
    Sound second = tone(dir, "second.wav", 22050, 1, 0.3);
    fs::path out = dir / "joined.wav";
    ASSERT_TRUE(snd_write_wav_delayed(out, first.info, second.info, first.bytes, second.bytes, 500));
    Bytes joined = kvtest::readFileBytes(out);
    Bytes a = kvtest::soxRawSamples(first.path);
    Bytes b = kvtest::soxRawSamples(second.path);
    // 500 ms of 22050 Hz mono 16-bit is a lead of 22050 bytes: the first
    // sound's 8820 bytes, then zeros.
    Bytes expected = a;
    expected.resize(22050, 0);
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(kvtest::soxRawSamples(out), expected);
    // The header is the first file's, sizes aside.
    EXPECT_EQ(Bytes(joined.begin() + 8, joined.begin() + 40),
        Bytes(first.bytes.begin() + 8, first.bytes.begin() + 40));
    expectConsistent(out);

    // A join point inside the first sound cuts it there.
    ASSERT_TRUE(snd_write_wav_delayed(out, first.info, second.info, first.bytes, second.bytes, 100));
    expected.assign(a.begin(), a.begin() + 4410);
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(kvtest::soxRawSamples(out), expected);

    Sound other = tone(dir, "other.wav", 44100, 1, 0.1);
    EXPECT_FALSE(
        snd_write_wav_delayed(dir / "mixed.wav", first.info, other.info, first.bytes, other.bytes, 0));
    EXPECT_FALSE(fs::exists(dir / "mixed.wav"));
}

TEST(WavEdit, NothingWrittenForAnEmptyResultOrABadTarget)
{
    kvtest::TempDir dir;
    Sound s = tone(dir, "s.wav", 22050, 1, 0.5);
    EXPECT_FALSE(snd_write_wav_cut(dir / "late.wav", s.info, s.bytes, 500, 10));
    EXPECT_FALSE(snd_write_wav_cut(dir / "later.wav", s.info, s.bytes, 9000, 10));
    EXPECT_FALSE(fs::exists(dir / "late.wav"));
    EXPECT_FALSE(fs::exists(dir / "later.wav"));
    EXPECT_FALSE(snd_write_wav_cut(dir / "no" / "such" / "folder.wav", s.info, s.bytes, 0, 10));
    EXPECT_FALSE(snd_write_wav_trim(dir / "x.wav", WavInfo {}, s.bytes, true));
}

// A data chunk that claims more than the file holds, and a chunk after the
// samples: only the sample bytes present are used, never the trailing chunk.
TEST(WavEdit, DamagedSourcesGiveShorterSounds)
{
    kvtest::TempDir dir;
    Sound s = tone(dir, "s.wav", 8000, 1, 0.1); // 1600 sample bytes
    Bytes damaged = s.bytes;
    size_t sizeField = size_t(s.info.dataOffset) - 4;
    damaged[sizeField + 2] = 0x7F; // claims megabytes
    WavInfo info = snd_get_wav_info("damaged", damaged);
    Bytes trailing = s.bytes;
    trailing.insert(trailing.end(), { 'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O' });
    for (auto [what, bytes, expectedSamples] :
        { std::tuple { "claims", damaged, 1600 }, { "trailing", trailing, 1600 } }) {
        SCOPED_TRACE(what);
        WavInfo i = snd_get_wav_info(what, bytes);
        fs::path out = dir / "cut.wav";
        ASSERT_TRUE(snd_write_wav_cut(out, i, bytes, 50, 25)); // removes 400 bytes
        Bytes written = kvtest::readFileBytes(out);
        EXPECT_EQ(written.size(), size_t(i.dataOffset) + expectedSamples - 400);
        expectConsistent(out);
    }
    EXPECT_EQ(info.frameCount, 800);
}

// Chunks may come in any order: a format chunk after the samples, or a second
// data chunk, must still give new files that hold the format and the samples
// (sox reads them), never a file without a format chunk.
TEST(WavEdit, NewFilesKeepTheFormatWhateverTheChunkOrder)
{
    using namespace kvtest::wavefile;
    kvtest::TempDir dir;
    Bytes samples;
    for (int i = 0; i < 4000; ++i) // 1000 frames of 8000 Hz stereo 16-bit
        samples.push_back(uint8_t(i * 7));
    const Bytes fmt = chunk("fmt ", fmtBody(1, 2, 8000, 16));
    const Bytes data = chunk("data", samples);
    const Bytes info = chunk("LIST", { 'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 1, 0, 0, 0, 'x', 0 });
    struct Layout {
        const char* what;
        Bytes file;
    } layouts[] = {
        { "format first", riff({ fmt, info, data }) },
        { "format last", riff({ data, fmt }) },
        { "other chunk, samples, format", riff({ info, data, info, fmt }) },
        { "two data chunks", riff({ data, chunk("data", { 1, 2, 3, 4 }), fmt }) },
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        const WavInfo source = snd_get_wav_info(layout.what, layout.file);
        ASSERT_EQ(source.channels, 2);
        WavInfo half = source;
        half.frameCount = 1000; // 500 frames of two samples
        struct Edit {
            const char* name;
            bool written;
            Bytes expected;
        } edits[] = {
            { "cut", snd_write_wav_cut(dir / "cut.wav", source, layout.file, 25, 50),
                [&] { // 400 frames from frame 200 removed
                    Bytes b(samples.begin(), samples.begin() + 800);
                    b.insert(b.end(), samples.begin() + 2400, samples.end());
                    return b;
                }() },
            { "before", snd_write_wav_trim(dir / "before.wav", half, layout.file, false),
                Bytes(samples.begin(), samples.begin() + 2000) },
            { "after", snd_write_wav_trim(dir / "after.wav", half, layout.file, true),
                Bytes(samples.begin() + 2000, samples.end()) },
            { "joined",
                snd_write_wav_delayed(dir / "joined.wav", source, source, layout.file, layout.file, 125),
                [&] { // 1000 frames, then the whole sound again
                    Bytes b = samples;
                    b.insert(b.end(), samples.begin(), samples.end());
                    return b;
                }() },
        };
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            ASSERT_TRUE(edit.written);
            const fs::path path = dir / (std::string(edit.name) + ".wav");
            const Bytes out = kvtest::readFileBytes(path);
            const WavInfo got = snd_get_wav_info("out", out);
            EXPECT_EQ(std::tie(got.channels, got.samplesPerSec, got.bytesPerSample),
                std::tie(source.channels, source.samplesPerSec, source.bytesPerSample));
            EXPECT_EQ(Bytes(out.begin() + got.dataOffset, out.end()), edit.expected);
            EXPECT_EQ(kvtest::soxiValue("-c", path), 2);
            EXPECT_EQ(kvtest::soxiValue("-r", path), 8000);
            expectConsistent(path);
        }
    }
}

} // namespace
} // namespace kv

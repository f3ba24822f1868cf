/*
 * Checks how snd_get_wav_info walks a WAVE file held in memory and how WavSampleBytes turns its
 * result into a span over the same bytes. Ordinary files are compared with what soxi reports,
 * while loops, refusals and damaged sizes use files put together chunk by chunk. Refusals and bad
 * loops are read back from the message log, which all tests share, so it is emptied before each
 * call whose message is checked.
 */
#include "core/sound/wav_chunks.h"

#include "core/util/msglog.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

using namespace kvtest::wavefile;

// A cue chunk with one cue point at `position`, and an "adtl" list whose
// "ltxt" label of purpose "mark" is `length` samples long.
Bytes cueChunk(uint32_t position)
{
    Bytes b;
    put32(b, 1); // points
    put32(b, 1); // id
    // The position goes into both the play order field and the sample offset below, so a loop
    // start read from either gives the same number.
    put32(b, position);
    b.insert(b.end(), { 'd', 'a', 't', 'a' });
    put32(b, 0);
    put32(b, 0);
    put32(b, position); // sample offset
    return chunk("cue ", b);
}

// The label belongs to the cue point through id 1, the same id that cueChunk writes. "adtl" is a
// bare list type with no size of its own, so the ltxt chunk starts four bytes into the LIST body.
Bytes markList(uint32_t length)
{
    Bytes ltxt;
    put32(ltxt, 1); // cue point id
    put32(ltxt, length);
    ltxt.insert(ltxt.end(), { 'm', 'a', 'r', 'k' });
    // Four 16-bit fields complete the fixed 20 bytes of an ltxt body: 4 for the id, 4 for the
    // length, 4 for the purpose and these 8.
    put16(ltxt, 0);
    put16(ltxt, 0);
    put16(ltxt, 0);
    put16(ltxt, 0);
    Bytes body = { 'a', 'd', 't', 'l' };
    Bytes sub = chunk("ltxt", ltxt);
    body.insert(body.end(), sub.begin(), sub.end());
    return chunk("LIST", body);
}

TEST(WavChunks, HeadersAgreeWithSoxi)
{
    kvtest::TempDir dir;
    struct Case {
        int rate, channels, bits;
    } cases[] = { { 22050, 1, 16 }, { 44100, 2, 16 }, { 8000, 1, 8 }, { 11025, 2, 8 } };
    for (const Case& c : cases) {
        auto path = dir / "tone.wav";
        kvtest::makeToneWav(path, c.rate, c.channels, c.bits, 0.3);
        Bytes file = kvtest::readFileBytes(path);
        WavInfo info = snd_get_wav_info("tone", file);
        SCOPED_TRACE(
            std::to_string(c.rate) + "/" + std::to_string(c.channels) + "/" + std::to_string(c.bits));
        EXPECT_EQ(info.samplesPerSec, kvtest::soxiValue("-r", path));
        EXPECT_EQ(info.channels, kvtest::soxiValue("-c", path));
        EXPECT_EQ(info.bytesPerSample * 8, kvtest::soxiValue("-b", path));
        EXPECT_EQ(info.loopStart, -1);
        // The frame count counts every channel's samples.
        EXPECT_EQ(info.frameCount, kvtest::soxiValue("-s", path) * c.channels);
        EXPECT_EQ(WavSampleBytes(info, file).size(), kvtest::soxRawSamples(path).size());
    }
}

TEST(WavChunks, OtherChunksAndAMarkedLoop)
{
    // 4000 bytes are 2000 samples of 16-bit mono, more than the loop end at 1500, so the two
    // counts can be told apart below.
    Bytes samples(4000, 0x11);
    Bytes file = riff({ chunk("junk", Bytes(7, 1)), chunk("fmt ", fmtBody(1, 1, 22050, 16)), cueChunk(300),
        markList(1200), chunk("data", samples), chunk("LIST", Bytes(30, 2)) });
    WavInfo info = snd_get_wav_info("looped", file);
    EXPECT_EQ(info.samplesPerSec, 22050);
    EXPECT_EQ(info.bytesPerSample, 2);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.loopStart, 300);
    // With a marked loop the count is the loop's end, 300 + 1200, and not the 2000 samples
    // present. The sample bytes still cover the whole data chunk, so their size must not be worked
    // out from frameCount.
    EXPECT_EQ(info.frameCount, 1500);
    EXPECT_EQ(WavSampleBytes(info, file).size(), samples.size());
    EXPECT_EQ(file[size_t(info.dataOffset) - 8], 'd');

    msglog_free();
    // The loop would end at 1900 + 500 = 2400, past the 2000 samples. The count keeps 2400 and
    // only the log tells of it.
    Bytes tooLong = riff(
        { chunk("fmt ", fmtBody(1, 1, 22050, 16)), cueChunk(1900), markList(500), chunk("data", samples) });
    EXPECT_EQ(snd_get_wav_info("long", tooLong).frameCount, 2400);
    EXPECT_EQ(msglog_entry(0), "Sound long has a bad loop length");
}

TEST(WavChunks, RefusedFilesLogAndKeepWhatWasFound)
{
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
        // The rate shows how far parsing got. A file without data keeps the 44100 of its accepted
        // fmt chunk, while the float file leaves 0 although its chunk holds a rate.
        int rate;
    } cases[] = {
        { "not RIFF", chunk("RIFX", Bytes(40, 0)), "Missing RIFF/WAVE chunks\n", 0 },
        { "no fmt", riff({ chunk("data", Bytes(8, 0)) }), "Missing fmt chunk\n", 0 },
        { "float", riff({ chunk("fmt ", fmtBody(3, 1, 44100, 32)), chunk("data", Bytes(8, 0)) }),
            "Microsoft PCM format only\n", 0 },
        { "no data", riff({ chunk("fmt ", fmtBody(1, 2, 44100, 16)) }), "Missing data chunk\n", 44100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msglog_free();
        WavInfo info = snd_get_wav_info(c.what, c.file);
        EXPECT_EQ(msglog_entry(0), c.message);
        EXPECT_EQ(info.samplesPerSec, c.rate);
        EXPECT_EQ(info.loopStart, -1);
        EXPECT_EQ(info.frameCount, 0);
        EXPECT_EQ(info.dataOffset, 0);
        EXPECT_TRUE(WavSampleBytes(info, c.file).empty());
    }
}

// Sizes that claim more than the file holds count only what is there; every
// cut-off prefix of a file is read without touching a byte past its end (the
// sanitizers see each prefix in a buffer of exactly its size).
TEST(WavChunks, DamagedFilesNeverReadPastTheirBytes)
{
    Bytes samples(600, 0x22);
    Bytes whole = riff({ chunk("fmt ", fmtBody(1, 2, 8000, 16)), cueChunk(10), markList(20),
        chunk("data", samples, 1000000) });
    WavInfo info = snd_get_wav_info("claims", whole);
    // The chunk claims 1000000 bytes but the span ends with the 600 in the file. The count of 30
    // below comes from the loop, 10 + 20, not from the samples.
    EXPECT_EQ(WavSampleBytes(info, whole).size(), samples.size());
    EXPECT_EQ(info.frameCount, 30);

    for (size_t n = 0; n < whole.size(); ++n) {
        Bytes prefix(whole.begin(), whole.begin() + ptrdiff_t(n));
        WavInfo p = snd_get_wav_info("prefix", prefix);
        std::span<const uint8_t> data = WavSampleBytes(p, prefix);
        // An empty span need not point into the prefix, so its address is compared only when it
        // holds bytes.
        if (!data.empty()) {
            EXPECT_LE(data.data() + data.size(), prefix.data() + prefix.size());
        }
    }
}

} // namespace
} // namespace kv

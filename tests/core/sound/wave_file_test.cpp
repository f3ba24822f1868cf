/*
 * Writes WAVE files and other directory entries to a temporary folder and opens each both with
 * ReadWaveFile, which returns the bytes it kept, and with WaveReader, which hands out decoded
 * frames by position. For readable files, snd_get_wav_info on the complete bytes in memory is the
 * reference both must match. For the rest, both must give the same status and an error that names
 * the file, without blocking on a pipe, following an endless device or loading gigabytes.
 */
#include "core/sound/wave_file.h"

#include "core/sound/wave_reader.h"

#include "support/temp_dir.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

using namespace kvtest::wavefile;

// The count is in 16-bit values, so Samples(4410) is 8820 bytes.
Bytes Samples(size_t count)
{
    Bytes b;
    // The values climb from -16000 to 15500 in steps of 500 and start again after 64. The
    // subtraction is done in size_t and wraps for the first 32 of them; the cast to int16_t brings
    // back the negative value, so i = 0 gives -16000.
    for (size_t i = 0; i < count; ++i)
        put16(b, uint16_t(int16_t((i % 64) * 500 - 16000)));
    return b;
}

void Write(const std::filesystem::path& path, const Bytes& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when a reader opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file of `size` bytes that starts with `head` and holds nothing after it
// on the disk.
void WriteSparse(const std::filesystem::path& path, const Bytes& head, uint64_t size)
{
    // The file must exist before truncate can lengthen it. The added part reads as zeros, which
    // lets a 3 GB file be made at once.
    Write(path, head);
    ASSERT_EQ(::truncate(path.c_str(), off_t(size)), 0);
}

Bytes Cue(uint32_t position)
{
    Bytes b;
    for (uint32_t v : { 1u, 1u, position })
        put32(b, v);
    b.insert(b.end(), { 'd', 'a', 't', 'a' });
    for (uint32_t v : { 0u, 0u, position })
        put32(b, v);
    return chunk("cue ", b);
}

// Uses cue id 1 like Cue, which is what ties the length to the position. The eight zeros after
// "mark" fill the ltxt body to its 20 bytes.
Bytes MarkList(uint32_t length)
{
    Bytes ltxt;
    put32(ltxt, 1);
    put32(ltxt, length);
    ltxt.insert(ltxt.end(), { 'm', 'a', 'r', 'k', 0, 0, 0, 0, 0, 0, 0, 0 });
    Bytes body = { 'a', 'd', 't', 'l' };
    const Bytes sub = chunk("ltxt", ltxt);
    body.insert(body.end(), sub.begin(), sub.end());
    return chunk("LIST", body);
}

// Whatever the reader takes, it parses as the whole file parses; what it
// leaves is what follows the chunks.
TEST(WaveFile, ReadsTheChunksAndNothingAfterThem)
{
    kvtest::TempDir dir;
    const Bytes plain = riff({ chunk("fmt ", fmtBody(1, 1, 22050, 16)), chunk("data", Samples(4410)) });
    // The cue and the label come after the samples, so reading may not stop at the data chunk. 999
    // bytes of 8-bit stereo are 499 frames and one stray byte, while the loop gives a count of 100
    // + 300 = 400.
    const Bytes looped = riff({ chunk("LIST", { 'I', 'N', 'F', 'O' }), chunk("fmt ", fmtBody(1, 2, 8000, 8)),
        chunk("data", Bytes(999, 0x90)), Cue(100), MarkList(300) });
    Bytes trailing = plain;
    trailing.resize(plain.size() + 100000, 0); // padding after the chunks
    Bytes tagged = plain;
    tagged.insert(tagged.end(), { 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0x7F });
    // A data chunk whose size was never filled in: its bytes are those there.
    Bytes unfinished = riff({ chunk("fmt ", fmtBody(1, 1, 11025, 16)) });
    // The size is close to the 32-bit limit: added to an offset in 32 bits it would wrap round to
    // a place before the samples, so the end has to be worked out in a wider type or cut to the
    // file first.
    const Bytes open = chunk("data", Samples(1000), 0xFFFFFFFF - 1);
    unfinished.insert(unfinished.end(), open.begin(), open.end());
    struct Case {
        const char* name;
        const Bytes& file;
        // How many bytes from the start of the file must be kept. It is less than the file's size
        // where something follows the chunks.
        size_t read;
        int32_t frames;
    } cases[] = {
        { "plain", plain, plain.size(), 4410 },
        { "chunks around the samples, a loop label", looped, looped.size(), 400 },
        { "zeros after the chunks", trailing, plain.size(), 4410 },
        { "a tag after the chunks", tagged, plain.size(), 4410 },
        { "unfinished data size", unfinished, unfinished.size(), 1000 },
    };
    for (const Case& c : cases) {
        Write(dir / "sound.wav", c.file);
        const WaveFile read = ReadWaveFile(dir / "sound.wav");
        EXPECT_EQ(read.status, WaveFileStatus::Read) << c.name;
        EXPECT_TRUE(read.ok()) << c.name;
        EXPECT_EQ(read.bytes, Bytes(c.file.begin(), c.file.begin() + std::ptrdiff_t(c.read))) << c.name;
        const WavInfo whole = snd_get_wav_info("", c.file);
        EXPECT_EQ(read.info.frameCount, c.frames) << c.name;
        EXPECT_EQ(read.info.frameCount, whole.frameCount) << c.name;
        EXPECT_EQ(read.info.samplesPerSec, whole.samplesPerSec) << c.name;
        EXPECT_EQ(read.info.loopStart, whole.loopStart) << c.name;
        EXPECT_EQ(read.info.dataOffset, whole.dataOffset) << c.name;
        // The block reader finds the same from the chunk headers alone, and
        // its samples are the data chunk's.
        WaveReader reader(dir / "sound.wav");
        // Stops the test here on failure, since the calls below need an open reader and Frames() -
        // 1 needs at least one frame.
        ASSERT_TRUE(reader.ok()) << c.name << ": " << reader.unreadable();
        EXPECT_EQ(reader.info().frameCount, whole.frameCount) << c.name;
        EXPECT_EQ(reader.info().samplesPerSec, whole.samplesPerSec) << c.name;
        EXPECT_EQ(reader.info().channels, whole.channels) << c.name;
        EXPECT_EQ(reader.info().loopStart, whole.loopStart) << c.name;
        EXPECT_EQ(reader.info().dataOffset, whole.dataOffset) << c.name;
        const auto samples = WavSampleBytes(whole, c.file);
        const size_t width = size_t(whole.bytesPerSample);
        EXPECT_EQ(reader.Frames(), samples.size() / (width * size_t(whole.channels))) << c.name;
        std::vector<int32_t> values;
        // Ten frames are asked for where one is left; the call succeeds and gives just that one.
        ASSERT_TRUE(reader.ReadFrames(reader.Frames() - 1, 10, values)) << c.name;
        ASSERT_EQ(values.size(), size_t(whole.channels)) << c.name << ": the last frame only";
        // Points at the last sample of the last whole frame. For the looped file that is byte (499
        // * 2 - 1) * 1 = 997, which leaves out the stray byte at 998.
        const uint8_t* last = samples.data() + (reader.Frames() * size_t(whole.channels) - 1) * width;
        // 8-bit samples are unsigned around 0x80, so flipping the top bit makes them signed: 0x90
        // becomes 0x10 and then 0x10000000. 16-bit samples are signed already and their two bytes
        // move to the top half.
        EXPECT_EQ(values.back(),
            width == 1 ? int32_t(uint32_t(last[0] ^ 0x80) << 24)
                       : int32_t(uint32_t(last[0]) << 16 | uint32_t(last[1]) << 24))
            << c.name;
    }
}

// Nothing that is not a regular WAVE file within 2 GiB is waited on or read
// whole: each answer comes at once.
TEST(WaveFile, RefusesWhatIsNoSoundFileAtOnce)
{
    kvtest::TempDir dir;
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.wav");
    std::filesystem::create_directory(dir / "folder.wav");
    const Bytes tone = riff({ chunk("fmt ", fmtBody(1, 1, 22050, 16)), chunk("data", Samples(44100)) });
    // 3 GB on the disk's word, its samples announced as such.
    Bytes huge = riff({ chunk("fmt ", fmtBody(1, 1, 22050, 16)) });
    huge.insert(huge.end(), { 'd', 'a', 't', 'a' });
    put32(huge, 3000000000u);
    // The file is really as long as its data chunk says, so it is refused for its size and not as
    // a damaged one.
    WriteSparse(dir / "huge.wav", huge, 3000000000ull + huge.size());
    // The same size after a two-second sound whose chunks end early.
    WriteSparse(dir / "padded.wav", tone, 3000000000ull);
    Write(dir / "text.wav", { 'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', '!' });
    // Four bytes match the start of a WAVE file but end before the 12-byte RIFF/WAVE header does.
    Write(dir / "short.wav", { 'R', 'I', 'F', 'F' });

    struct Case {
        const char* name;
        WaveFileStatus status;
        // Bytes kept, zero unless the file is read. padded.wav is as large as a refused file, yet
        // gives just its chunks: the limit is on what must be read, not on the file's length.
        size_t bytes;
    } cases[] = {
        { "fifo.wav", WaveFileStatus::Refused, 0 },
        { "zero.wav", WaveFileStatus::Refused, 0 },
        { "folder.wav", WaveFileStatus::Refused, 0 },
        { "huge.wav", WaveFileStatus::Refused, 0 },
        { "padded.wav", WaveFileStatus::Read, tone.size() },
        { "text.wav", WaveFileStatus::NotWave, 0 },
        { "short.wav", WaveFileStatus::NotWave, 0 },
        { "absent.wav", WaveFileStatus::Missing, 0 },
        { "absent/in.wav", WaveFileStatus::Missing, 0 },
    };
    for (const Case& c : cases) {
        const auto begun = std::chrono::steady_clock::now();
        const WaveFile read = ReadWaveFile(dir / c.name);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5)) << c.name;
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(read.refused(), c.status == WaveFileStatus::Refused) << c.name;
        EXPECT_EQ(read.bytes.size(), c.bytes) << c.name;
        if (c.status != WaveFileStatus::Read) {
            // The name is searched for as the row gives it, so for "absent/in.wav" the message
            // must hold the folder too.
            EXPECT_NE(read.error.find(c.name), std::string::npos) << read.error;
        }
        const WaveReader reader(dir / c.name);
        EXPECT_EQ(reader.status(), c.status) << c.name;
        if (c.status != WaveFileStatus::Read) {
            EXPECT_NE(reader.error().find(c.name), std::string::npos) << reader.error();
        }
    }
}

} // namespace
} // namespace kv

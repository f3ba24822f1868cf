/*
 * Checks the PCM wave container: the derived format fields, the exact bytes of the 44-byte header,
 * the copy rules of the sample buffer and the files the reader refuses. The tests work in memory
 * through ToBytes and FromBytes, except the last, which goes through the disk and lets sox judge
 * the saved file. SetPcmFormat comes before SetData throughout, as the size of a frame follows
 * from the format.
 */
#include "capture/sound/wave.h"

#include "support/disk_audio.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using kv::CWave;
using kv::WaveFileException;

// Byte i is 3 + 7i modulo 256: 3, 10, 17 and so on. As 7 is odd, the values repeat only after 256
// bytes, so a copy shifted by less than that does not compare equal.
std::vector<uint8_t> countingSamples(size_t n)
{
    std::vector<uint8_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = uint8_t(i * 7 + 3);
    return s;
}

TEST(WaveTest, PcmFormatFields)
{
    struct Case {
        int channels, rate, bits;
        uint32_t bytesPerSecond;
        uint16_t blockAlign;
    } cases[] = {
        { 1, 22050, 16, 44100, 2 },
        { 1, 22050, 8, 22050, 1 },
        { 2, 44100, 16, 176400, 4 },
        { 1, 11025, 8, 11025, 1 },
    };
    // Block align is channels times bytes per sample, and the byte rate is that times the sample
    // rate: 2 * 2 = 4 and 4 * 44100 = 176400 for 16-bit stereo.
    for (const Case& c : cases) {
        CWave wave;
        wave.SetPcmFormat(c.channels, c.rate, c.bits);
        const kv::WaveFormat& f = wave.GetFormat();
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.samplesPerSec, uint32_t(c.rate));
        EXPECT_EQ(f.avgBytesPerSec, c.bytesPerSecond);
        EXPECT_EQ(f.blockAlign, c.blockAlign);
        EXPECT_EQ(f.bitsPerSample, c.bits);
        EXPECT_EQ(wave.GetNumSamples(), 0u);
    }
}

TEST(WaveTest, WritesThe44ByteHeaderAndReadsItBack)
{
    CWave wave;
    wave.SetPcmFormat(1, 22050, 16);
    std::vector<uint8_t> samples = countingSamples(3 * 4096);
    wave.SetData(samples.data(), samples.size() / 2);
    std::vector<uint8_t> file = wave.ToBytes();

    const uint8_t header[44] = { 'R', 'I', 'F', 'F', 0x24, 0x30, 0, 0, // 12288 + 36
        'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, // format chunk of 16 bytes
        1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, // PCM, mono, 22050, 44100
        2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0x30, 0, 0 }; // align 2, 16 bits, 12288 bytes
    // The size is asserted first because the comparisons below read 44 + 12288 bytes with no bound
    // of their own.
    ASSERT_EQ(file.size(), 44u + samples.size());
    EXPECT_EQ(std::memcmp(file.data(), header, 44), 0);
    EXPECT_EQ(std::memcmp(file.data() + 44, samples.data(), samples.size()), 0);

    CWave back = CWave::FromBytes(file);
    EXPECT_EQ(std::memcmp(&back.GetFormat(), &wave.GetFormat(), sizeof(kv::WaveFormat)), 0);
    ASSERT_EQ(back.GetNumSamples(), 6144u);
    EXPECT_EQ(std::memcmp(back.GetBuffer(), samples.data(), samples.size()), 0);
}

TEST(WaveTest, AnEmptyWaveIsAHeaderOnly)
{
    CWave wave;
    wave.SetPcmFormat(1, 22050, 16);
    std::vector<uint8_t> file = wave.ToBytes();
    ASSERT_EQ(file.size(), 44u);
    // The RIFF size leaves out the first 8 bytes of the file, so a bare header says 44 - 8 = 36.
    // Byte 40 starts the data size.
    EXPECT_EQ(file[4], 36);
    EXPECT_EQ(file[40], 0);
    EXPECT_EQ(CWave::FromBytes(file).GetNumSamples(), 0u);
}

TEST(WaveTest, CopyingSamplesKeepsAnExistingBufferLength)
{
    CWave wave;
    wave.SetPcmFormat(1, 8000, 16);
    std::vector<uint8_t> four = countingSamples(8);
    wave.SetData(four.data(), 4); // no buffer yet: made of 4 frames
    ASSERT_EQ(wave.GetNumSamples(), 4u);
    std::vector<uint8_t> two(4, 0xEE);
    wave.SetData(two.data(), 2); // cleared, then 2 frames copied
    ASSERT_EQ(wave.GetNumSamples(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(wave.GetBuffer(), wave.GetBuffer() + 8),
        std::vector<uint8_t>({ 0xEE, 0xEE, 0xEE, 0xEE, 0, 0, 0, 0 }));
    std::vector<uint8_t> six = countingSamples(12);
    wave.SetData(six.data(), 6); // only the 4 frames the buffer has
    EXPECT_EQ(std::memcmp(wave.GetBuffer(), six.data(), 8), 0);

    CWave copy = wave;
    copy.GetBuffer()[0] ^= 0xFF;
    EXPECT_NE(copy.GetBuffer()[0], wave.GetBuffer()[0]); // its own samples
}

TEST(WaveTest, TheReaderRefusesWhatIsNotAPlainPcmFile)
{
    CWave wave;
    wave.SetPcmFormat(1, 22050, 16);
    std::vector<uint8_t> samples = countingSamples(20);
    wave.SetData(samples.data(), 10);
    const std::vector<uint8_t> good = wave.ToBytes();

    auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = uint8_t(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    auto mutated = [&](const char* what, auto change) {
        std::vector<uint8_t> f = good;
        change(f);
        cases.push_back({ what, f });
    };
    mutated("not RIFF", [](auto& f) { f[0] = 'X'; });
    mutated("not WAVE", [](auto& f) { f[8] = 'A'; });
    // The two extra bytes go in at 36, the end of the format chunk, so the data chunk still
    // follows where the new size puts it. The refusal is thus about the length, not a misplaced
    // chunk.
    mutated("format chunk of 18 bytes", [&](auto& f) {
        put32(f, 16, 18);
        f.insert(f.begin() + 36, { 0, 0 });
    });
    mutated("another chunk before data", [&](auto& f) {
        f.insert(f.begin() + 36, { 'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O' });
    });
    mutated("block align 0", [](auto& f) { f[32] = 0; });
    mutated("data past the end", [&](auto& f) { put32(f, 40, 22); });
    // Added to the 44 header bytes, this size wraps to 28 in 32 bits, less than the file's 64
    // bytes, so a range check on a 32-bit sum would let it through.
    mutated("data size near 4 GiB", [&](auto& f) { put32(f, 40, 0xFFFFFFF0u); });
    mutated("cut in the header", [](auto& f) { f.resize(30); });
    for (const Case& c : cases)
        EXPECT_THROW(CWave::FromBytes(c.file), WaveFileException) << c.what;

    // A trailing partial frame is dropped.
    std::vector<uint8_t> odd = good;
    // Frames are 2 bytes here, so 19 bytes make 9 whole frames and one byte over.
    put32(odd, 40, 19);
    EXPECT_EQ(CWave::FromBytes(odd).GetNumSamples(), 9u);
}

TEST(WaveTest, SavesAFileThatSoxReads)
{
    kvtest::TempDir dir;
    std::vector<uint8_t> tone = kvtest::makeTone(dir / "tone.raw", 11025, 8, 0.5, 1000);
    CWave wave;
    wave.SetPcmFormat(1, 11025, 8);
    wave.SetData(tone.data(), tone.size());
    ASSERT_EQ(wave.SaveToFile(dir / "tone.wav"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "tone.wav.part"));

    kvtest::SoxStat stat = kvtest::soxStat(dir / "tone.wav");
    EXPECT_NEAR(stat.lengthSeconds, 0.5, 0.001);
    EXPECT_NEAR(stat.roughFrequency, 1000, 30);
    CWave back = CWave::LoadFromFile(dir / "tone.wav");
    EXPECT_EQ(back.GetNumSamples(), tone.size());

    // A path that is not there gives 0 when saving but an exception when loading.
    EXPECT_EQ(wave.SaveToFile(dir / "missing" / "tone.wav"), 0);
    EXPECT_THROW(CWave::LoadFromFile(dir / "missing.wav"), WaveFileException);
}

} // namespace

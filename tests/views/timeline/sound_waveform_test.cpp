#include "views/timeline/sound_waveform.h"

#include "objects/shap_list.h"
#include "support/heap_in_use.h"
#include "support/run_process.h"
#include "support/wave_bytes.h"
#include "timeline_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace kv {
namespace {

TEST(SoundWaveform, ColumnPeaksFollowAGeneratedTone)
{
    kvtest::TimelineProject p;
    p.writeTone("tone.wav", 22050, 1.0, 12000, 441);
    const auto w = LoadSoundWaveform(p.dir / "tone.wav").wave;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rate, 22050);
    EXPECT_EQ(w->DurationMs(), 1000);
    ASSERT_EQ(w->columnMax.size(), 120u);
    // 441 Hz fills each 1/120 s column with over three periods.
    for (size_t c = 0; c < w->columnMax.size(); ++c) {
        EXPECT_NEAR(w->columnMax[c], 12000, 40) << c;
        EXPECT_NEAR(w->columnMin[c], -12000, 40) << c;
    }
    EXPECT_TRUE(w->Drawable());
    // The peaks reach 6.6 pixels either side of the row's middle (top + 11).
    EXPECT_EQ(w->YOf(100, w->hi), 117);
    EXPECT_EQ(w->YOf(100, w->lo), 104);
}

TEST(SoundWaveform, FormatsAndDamage)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> samples;
        int32_t rate, channels, bytes;
        bool made;
        size_t columns;
    } cases[] = {
        { "8-bit stereo", std::vector<uint8_t>(2 * 8000, 128), 8000, 2, 1, true, 120 },
        { "odd trailing byte", std::vector<uint8_t>(2 * 2205 + 1, 0), 22050, 1, 2, true, 12 },
        { "no samples", {}, 22050, 1, 2, true, 0 },
        { "no rate", std::vector<uint8_t>(100), 0, 1, 2, false, 0 },
        { "24-bit", std::vector<uint8_t>(300), 22050, 1, 3, false, 0 },
    };
    for (const Case& c : cases) {
        const auto w = BuildSoundWaveform(c.samples, c.rate, c.channels, c.bytes);
        ASSERT_EQ(bool(w), c.made) << c.name;
        if (!w)
            continue;
        EXPECT_EQ(w->columnMax.size(), c.columns) << c.name;
        EXPECT_FALSE(w->Drawable()) << c.name; // silence or nothing draws nothing
    }
    kvtest::TimelineProject p;
    p.writeBytes("junk.wav", { 'R', 'I', 'F', 'F', 1, 2, 3 });
    EXPECT_FALSE(LoadSoundWaveform(p.dir / "junk.wav").wave);
    EXPECT_FALSE(LoadSoundWaveform(p.dir / "absent.wav").wave);
}

// A 2 s tone of 440 Hz at half of full scale in each form of WAVE file
// that the exports read, written by sox (which chooses the extensible
// header for more than 16 bits) or laid out here with the plain header:
// the timeline reads the same length and the same waveform from each.
TEST(SoundWaveform, EveryFormOfWaveFileGivesItsLengthAndWaveform)
{
    using namespace kvtest::wavefile;
    constexpr int kRate = 22050;
    constexpr double kHalf = 0.5;
    // The tone's samples at a plain header's tag and width.
    auto plain = [&](uint16_t tag, uint16_t bits) {
        Bytes data;
        for (int i = 0; i < 2 * kRate; ++i) {
            const double v = kHalf * std::sin(2 * M_PI * 440 * i / kRate);
            if (tag == 3 && bits == 32) {
                const float f = float(v);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                put32(data, u);
            } else if (tag == 3) {
                uint64_t u;
                std::memcpy(&u, &v, 8);
                put32(data, uint32_t(u));
                put32(data, uint32_t(u >> 32));
            } else {
                const int32_t full = int32_t(std::lround(v * 2147483647.0));
                for (int b = 4 - bits / 8; b < 4; ++b)
                    data.push_back(uint8_t(uint32_t(full) >> (8 * b)));
            }
        }
        Bytes fmt = fmtBody(tag, 1, kRate, bits);
        return riff({ chunk("fmt ", fmt), chunk("data", data) });
    };
    struct Case {
        const char* name;
        std::vector<std::string> sox; // the encoding's sox options, or none
        uint16_t tag, bits; // else the plain header's
        int bytesPerValue;
    } cases[] = {
        { "8-bit", { "-b", "8", "-e", "unsigned-integer" }, 0, 0, 1 },
        { "16-bit", { "-b", "16", "-e", "signed-integer" }, 0, 0, 2 },
        { "24-bit, extensible", { "-b", "24", "-e", "signed-integer" }, 0, 0, 2 },
        { "32-bit, extensible (sox's default)", {}, 0, 0, 2 },
        { "32-bit float, extensible", { "-b", "32", "-e", "floating-point" }, 0, 0, 2 },
        { "64-bit float, extensible", { "-b", "64", "-e", "floating-point" }, 0, 0, 2 },
        { "24-bit, plain", {}, 1, 24, 2 },
        { "32-bit, plain", {}, 1, 32, 2 },
        { "32-bit float, plain", {}, 3, 32, 2 },
        { "64-bit float, plain", {}, 3, 64, 2 },
    };
    kvtest::TimelineProject p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = p.dir / (std::to_string(&c - cases) + ".wav");
        if (c.tag) {
            p.writeBytes(path.filename().string(), plain(c.tag, c.bits));
        } else {
            std::vector<std::string> argv = { "sox", "-n", "-r", std::to_string(kRate), "-c", "1" };
            argv.insert(argv.end(), c.sox.begin(), c.sox.end());
            argv.insert(argv.end(), { path.string(), "synth", "2", "sine", "440", "vol", "0.5" });
            const auto made = kvtest::runProcess(argv, std::chrono::seconds(60));
            ASSERT_TRUE(made.ok()) << made.err;
        }
        EXPECT_EQ(kv::WaveFileDurationMs(path), 2000);
        const LoadedWaveform loaded = LoadSoundWaveform(path);
        EXPECT_TRUE(loaded.unreadable.empty()) << loaded.unreadable;
        ASSERT_TRUE(loaded.wave);
        const SoundWaveform& w = *loaded.wave;
        EXPECT_EQ(w.bytesPerValue, c.bytesPerValue);
        EXPECT_EQ(w.DurationMs(), 2000);
        EXPECT_EQ(w.Frames(), 2 * kRate);
        ASSERT_EQ(w.columnMax.size(), 240u);
        // Each 1/120 s column holds over three periods: its peaks are the
        // tone's, at half of the value's full scale.
        const double peak = c.bytesPerValue == 1 ? 64 : 16384;
        for (size_t col = 0; col < w.columnMax.size(); ++col) {
            ASSERT_NEAR(w.columnMax[col], peak, peak * 0.03) << col;
            ASSERT_NEAR(w.columnMin[col], -peak, peak * 0.03) << col;
        }
        EXPECT_TRUE(w.Drawable());
    }
}

TEST(SoundWaveform, AWaveFileInAFormNotReadSaysWhy)
{
    using namespace kvtest::wavefile;
    kvtest::TimelineProject p;
    struct Case {
        const char* name;
        Bytes fmt;
        const char* says;
    } cases[] = {
        { "compressed", fmtBody(2, 1, 22050, 4), "compressed" },
        { "12-bit", fmtBody(1, 1, 22050, 12), "12-bit" },
        { "16-bit float", fmtBody(3, 1, 22050, 16), "16-bit float" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.writeBytes("odd.wav", riff({ chunk("fmt ", c.fmt), chunk("data", Bytes(4000, 1)) }));
        const LoadedWaveform loaded = LoadSoundWaveform(p.dir / "odd.wav");
        EXPECT_FALSE(loaded.wave);
        EXPECT_FALSE(loaded.refused);
        EXPECT_NE(loaded.unreadable.find(c.says), std::string::npos) << loaded.unreadable;
    }
    // An MP3 or another file is no WAVE file: nothing to say of its form.
    p.writeBytes("voice.mp3", { 0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0 });
    EXPECT_TRUE(LoadSoundWaveform(p.dir / "voice.mp3").unreadable.empty());
}

// A long sound is read a block at a time: while its waveform is read, the
// heap never holds the file's samples. The file is sparse (1.5 GB of
// silence that takes no disk) and the reading stops after a few blocks.
TEST(SoundWaveform, ALongSoundIsReadInBoundedMemory)
{
    using namespace kvtest::wavefile;
    kvtest::TimelineProject p;
    constexpr uint32_t kDataBytes = 1'500'000'000;
    const Bytes head = riff({ chunk("fmt ", fmtBody(1, 2, 44100, 16)) });
    Bytes header = head;
    // The RIFF size covers the data chunk that follows.
    header[4] = header[5] = header[6] = header[7] = 0;
    const uint32_t riffSize = uint32_t(head.size() - 8 + 8 + kDataBytes);
    for (int i = 0; i < 4; ++i)
        header[size_t(4 + i)] = uint8_t(riffSize >> (8 * i));
    header.insert(header.end(), { 'd', 'a', 't', 'a' });
    put32(header, kDataBytes);
    p.writeBytes("long.wav", header);
    ASSERT_EQ(::truncate((p.dir / "long.wav").c_str(), off_t(header.size() + kDataBytes)), 0);

    EXPECT_EQ(kv::WaveFileDurationMs(p.dir / "long.wav"), int32_t(int64_t(kDataBytes) / 4 * 1000 / 44100));
    const size_t before = kvtest::heapInUse();
    size_t most = 0;
    int blocks = 0;
    uint64_t total = 0;
    ReadSoundWaveform(p.dir / "long.wav", [&](uint64_t, uint64_t frames) {
        most = std::max(most, kvtest::heapInUse());
        total = frames;
        return ++blocks < 4;
    });
    EXPECT_EQ(blocks, 4);
    EXPECT_EQ(total, kDataBytes / 4);
    EXPECT_LT(most - std::min(most, before), size_t(16) << 20) << "bytes held while reading";
}

} // namespace
} // namespace kv

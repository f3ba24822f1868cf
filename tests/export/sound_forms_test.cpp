// Every form of WAVE file the timeline shows is heard the same everywhere
// else: the playback engine's samples, the sound preview's, the AVI's sound
// track and the MP3 that the SWF's sound tags carry all hold the file's tone.
#include "capture/sound/sound_samples.h"
#include "core/sound/pcm_sound.h"
#include "core/sound/wave_reader.h"
#include "export/avi/export_avi.h"
#include "export/export_test_project.h"
#include "export/sound_preparation.h"
#include "objects/s_sound_a.h"
#include "support/run_process.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace kv {
namespace {

using namespace kvtest::wavefile;
namespace fs = std::filesystem;

// The test files are written at this rate and the decoders are asked for it, so a second is 22050
// sample frames throughout and lengths compare directly.
constexpr int kRate = 22050;
// The AVI part of the test states the same second as 1000 ms, so the two have to change together.
constexpr double kSeconds = 1.0;

// The level and pitch of mono 16-bit samples: a 440 Hz sine at half scale
// has an RMS of 0.354 and crosses zero 880 times a second.
struct Tone {
    double rms = 0;
    double hz = 0;
};

// The RMS gives the level as a share of full scale, and the sign changes give the pitch, two to a
// cycle. Zero counts as positive, so a single 0 between a negative and a positive sample adds one
// crossing, not two. Fewer than two samples leave both values 0, which ExpectTheTone reports as a
// failure.
Tone ToneOf(const std::vector<int16_t>& samples, int rate)
{
    Tone tone;
    if (samples.size() < 2)
        return tone;
    double sum = 0;
    int crossings = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        sum += double(samples[i]) * samples[i];
        if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    }
    tone.rms = std::sqrt(sum / double(samples.size())) / 32768.0;
    // For 17640 samples at 22050 Hz, or 0.8 s, 704 crossings are 352 cycles and thus 440 Hz.
    tone.hz = crossings / 2.0 / (double(samples.size()) / rate);
    return tone;
}

// 0.354 is 0.5 divided by the square root of 2. The margins are far smaller than the effect of a
// wrong conversion: double the level would give 0.707, and stereo read as mono at the same rate
// would give 220 Hz.
void ExpectTheTone(const std::vector<int16_t>& samples, int rate, const std::string& where)
{
    const Tone tone = ToneOf(samples, rate);
    EXPECT_NEAR(tone.rms, 0.354, 0.04) << where;
    EXPECT_NEAR(tone.hz, 440, 10) << where;
}

// Channel `channel` of 16-bit interleaved samples, the first and last tenth
// of a second left out (coder delays, fades).
std::vector<int16_t> Middle(const int16_t* samples, size_t frames, int channels, int channel, int rate)
{
    std::vector<int16_t> out;
    const size_t edge = size_t(rate / 10);
    // Adding the edge to f, rather than taking it from the unsigned frame count, keeps short input
    // from wrapping around; the result is then empty. From 22050 frames, 2205 go at each end and
    // 17640 stay.
    for (size_t f = edge; f + edge < frames; ++f)
        out.push_back(samples[f * size_t(channels) + size_t(channel)]);
    return out;
}

// sox reads its arguments by place: -n is the empty input, and the rate and form that follow it,
// ahead of the path, describe the file to write. The effects after the path make the sine and
// halve it with vol.
void MakeWithSox(const fs::path& path, const std::vector<std::string>& form)
{
    std::vector<std::string> argv { "sox", "-n", "-r", std::to_string(kRate) };
    argv.insert(argv.end(), form.begin(), form.end());
    argv.insert(
        argv.end(), { path.string(), "synth", std::to_string(kSeconds), "sine", "440", "vol", "0.5" });
    const auto r = kvtest::runProcess(argv);
    ASSERT_TRUE(r.ok()) << r.err;
}

// A WAVE file whose format chunk is plain (no extensible form), holding the
// tone in `channels` channels as `bits`-bit integers or floats.
void MakeByHand(const fs::path& path, int channels, int bits, bool isFloat)
{
    Bytes data;
    const int frames = int(kRate * kSeconds);
    for (int i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * M_PI * 440 * i / kRate);
        for (int c = 0; c < channels; ++c) {
            if (isFloat && bits == 32) {
                const float f = float(v);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                put32(data, u);
            } else if (isFloat) {
                uint64_t u;
                std::memcpy(&u, &v, 8);
                put32(data, uint32_t(u));
                put32(data, uint32_t(u >> 32));
            } else {
                // In 16 bits the peak is 0.5 * 32767, rounded to 16384. The shift is done in 64
                // bits because 1 << 31 does not fit a 32-bit int. Integers of 8 bits do not belong
                // here, as WAVE stores them unsigned, around 128.
                const auto s = int64_t(std::lround(v * double((int64_t(1) << (bits - 1)) - 1)));
                // Low byte first, as WAVE has it; 24 bits take the low three bytes of the two's
                // complement value.
                for (int b = 0; b < bits / 8; ++b)
                    data.push_back(uint8_t(uint64_t(s) >> (8 * b)));
            }
        }
    }
    const Bytes file
        = riff({ chunk("fmt ", fmtBody(isFloat ? 3 : 1, uint16_t(channels), uint32_t(kRate), uint16_t(bits))),
            chunk("data", data) });
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// bits and isFloat count only for files made by hand. channels must agree with sox's -c, as the
// expected number of output channels is worked out from it.
struct Form {
    const char* name;
    std::vector<std::string> sox; // empty: made by hand
    int channels;
    int bits = 16;
    bool isFloat = false;
};

TEST(SoundForms, EveryFormIsHeardInPlaybackThePreviewTheAviAndTheMp3)
{
    const Form forms[] = {
        { "8-bit", { "-c", "1", "-b", "8", "-e", "unsigned-integer" }, 1 },
        { "16-bit stereo", { "-c", "2", "-b", "16" }, 2 },
        { "24-bit, extensible", { "-c", "1", "-b", "24" }, 1 },
        { "32-bit, extensible", { "-c", "1", "-b", "32" }, 1 },
        { "32-bit float, extensible", { "-c", "1", "-b", "32", "-e", "floating-point" }, 1 },
        { "64-bit float", { "-c", "1", "-b", "64", "-e", "floating-point" }, 1 },
        { "4 channels", { "-c", "4", "-b", "16" }, 4 },
        { "mu-law", { "-c", "1", "-e", "mu-law" }, 1 },
        { "A-law", { "-c", "2", "-e", "a-law" }, 2 },
        { "IMA-ADPCM", { "-c", "1", "-e", "ima-adpcm" }, 1 },
        { "IMA-ADPCM stereo", { "-c", "2", "-e", "ima-adpcm" }, 2 },
        { "plain 24-bit", {}, 1, 24 },
        { "plain 32-bit float", {}, 1, 32, true },
        { "6 channels of plain 16-bit", {}, 6, 16 },
    };
    kvtest::ScopedTestObjects objects;
    kvtest::TempDir dir;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        // Each form overwrites the same file, and the blocks below open it afresh, so no reader
        // state passes from one to the next.
        const fs::path wav = dir / "form.wav";
        if (form.sox.empty())
            MakeByHand(wav, form.channels, form.bits, form.isFloat);
        else
            MakeWithSox(wav, form.sox);
        // More than two channels are expected to come out as two: 1 stays 1, while 4 and 6 become
        // 2.
        const int outChannels = std::min(form.channels, 2);

        // Playback: the engine's samples at the file's own rate.
        {
            WaveReader reader(wav);
            ASSERT_TRUE(reader.ok()) << reader.unreadable() << reader.error();
            const auto sc = ConvertWaveSamples("form.wav", reader, kRate, false);
            ASSERT_TRUE(sc);
            EXPECT_EQ(sc->channels, outChannels);
            EXPECT_NEAR(sc->length, kRate * kSeconds, 8);
            for (int c = 0; c < outChannels; ++c) {
                std::vector<int16_t> wide(size_t(sc->length) * size_t(outChannels));
                // 8-bit samples are signed here, so 64 becomes 16384, the tone's peak in 16 bits.
                for (size_t i = 0; i < wide.size(); ++i)
                    wide[i] = int16_t(sc->width == 1 ? sc->data8[i] * 256 : sc->data16[i]);
                ExpectTheTone(Middle(wide.data(), size_t(sc->length), outChannels, c, kRate), kRate,
                    "playback, channel " + std::to_string(c));
            }
        }
        // The preview and the AVI's track: 8 or 16-bit PCM.
        {
            WaveReader reader(wav);
            PcmSound pcm;
            std::string why;
            ASSERT_TRUE(ReadPcmSound(reader, kMaxWaveFileBytes, pcm, why)) << why;
            EXPECT_EQ(pcm.channels, outChannels);
            EXPECT_EQ(pcm.samplesPerSec, kRate);
            std::vector<int16_t> wide;
            // These bytes are laid out as in a WAVE file: 8-bit samples lie around 128, so 192
            // gives 64 * 256 = 16384, and 16-bit ones have the low byte first.
            for (size_t i = 0; i < pcm.bytes.size(); i += size_t(pcm.bitsPerSample / 8))
                wide.push_back(pcm.bitsPerSample == 8 ? int16_t((pcm.bytes[i] - 128) * 256)
                                                      : int16_t(pcm.bytes[i] | pcm.bytes[i + 1] << 8));
            const size_t frames = wide.size() / size_t(outChannels);
            EXPECT_NEAR(double(frames), kRate * kSeconds, 8);
            ExpectTheTone(Middle(wide.data(), frames, outChannels, 0, kRate), kRate, "preview");
        }
        // The AVI, as ffmpeg decodes its sound stream.
        {
            kvtest::SyntheticProject project(32, 32, { 0x808080 });
            project.doc->folder = dir.path().string();
            project.addFrame({ 0, { { { 0, 0, 32, 32 }, 0 } } });
            project.doc->end_time = 1000;
            auto sound = std::make_unique<SSoundA>(0, 1000);
            sound->fileName = "form.wav";
            sound->streaming = 1;
            kvtest::testObjects(*project.doc).shapes.objects.clear();
            kvtest::testObjects(*project.doc).shapes.objects.push_back(std::move(sound));
            AviExportOptions options;
            options.exportCursor = false;
            options.outputPath = dir / "movie.avi";
            const ExportResult written = ExportAvi(*project.doc, options, nullptr);
            ASSERT_TRUE(written.ok()) << written.error;
            EXPECT_EQ(written.notice, "");
            const auto r
                = kvtest::runProcess({ "ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                    "stream=channels,sample_rate", "-of", "default=nw=1", options.outputPath.string() });
            // ffprobe prints the rate first, although the command names the channels first.
            EXPECT_EQ(r.out,
                "sample_rate=" + std::to_string(kRate) + "\nchannels=" + std::to_string(outChannels) + "\n");
            // The channels carry the same tone, so mixing them to mono has to keep its level.
            const std::vector<int16_t> heard
                = kvtest::decodeToMono(options.outputPath, dir / "avi.raw", { "-map", "0:a" }, kRate);
            ExpectTheTone(Middle(heard.data(), heard.size(), 1, 0, kRate), kRate, "AVI");
        }
        // The MP3 the SWF carries.
        {
            const fs::path mp3 = dir / "form.mp3";
            // Without this, an encoding that wrote nothing would leave the MP3 of the form before
            // to be decoded. Removing a file that is not there is no error, as in the first round.
            fs::remove(mp3);
            SoundMp3Fields fields;
            std::string failure;
            EXPECT_TRUE(EncodeSoundToMp3(fields, wav, mp3, 0, nullptr, &failure));
            EXPECT_EQ(failure, "");
            EXPECT_EQ(fields.stereo, outChannels - 1);
            const std::vector<int16_t> heard = kvtest::decodeToMono(mp3, dir / "mp3.raw", {}, kRate);
            // The margin is wider than the 8 frames allowed above, as an MP3 is made of whole
            // coder frames with padding at the ends.
            EXPECT_NEAR(double(heard.size()) / kRate, kSeconds, 0.1);
            ExpectTheTone(Middle(heard.data(), heard.size(), 1, 0, kRate), kRate, "MP3");
        }
    }
}

} // namespace
} // namespace kv

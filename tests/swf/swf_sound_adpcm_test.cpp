/*
 * Checks the way from a WAVE file to an ADPCM sound. ReadWaveFile gets byte buffers built in
 * memory and must either return rate code, frame count and sample bytes or throw an SWFError that
 * names the reason. The round trip then puts a generated tone into a movie with one sound, lets
 * ffmpeg decode it and measures the error against the source. It needs ffmpeg and sox on the
 * machine.
 */
#include "swf/swf_sound_adpcm.h"

#include "support/run_process.h"
#include "support/sound_checks.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"
#include "swf/hf/hf_sound.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kv;

using namespace kvtest::wavefile;

TEST(ReadWaveFile, TakesPcmAtTheFourRatesAndRefusesTheRest)
{
    // The same 40 bytes give a frame count that depends on the format, 40 / (channels * bytes per
    // sample): 20 for 16-bit mono and for 8-bit stereo, 40 for 8-bit mono.
    const Bytes samples(40, 0x80);
    const Bytes data = chunk("data", samples);
    struct Case {
        const char* name;
        Bytes file;
        const char* error; // empty: read
        uint8_t rate = 0;
        uint32_t frames = 0;
    } cases[] = {
        { "16-bit mono 11025 Hz", riff({ chunk("fmt ", fmtBody(1, 1, 11025, 16)), data }), "", 1, 20 },
        { "8-bit stereo 44100 Hz", riff({ chunk("fmt ", fmtBody(1, 2, 44100, 8)), data }), "", 3, 20 },
        { "other chunks passed over",
            riff({ chunk("LIST", Bytes(7, 'x')), chunk("fmt ", fmtBody(1, 1, 5512, 8)),
                chunk("fact", Bytes(4)), data }),
            "", 0, 40 },
        { "not RIFF", Bytes(44, 0), "no RIFF/WAVE header" },
        { "no format chunk", riff({ data }), "no format chunk" },
        { "float samples", riff({ chunk("fmt ", fmtBody(3, 1, 22050, 32)), data }),
            "not PCM (format tag 3)" },
        { "three channels", riff({ chunk("fmt ", fmtBody(1, 3, 22050, 16)), data }), "3 channels" },
        { "24-bit", riff({ chunk("fmt ", fmtBody(1, 1, 22050, 24)), data }), "24-bit samples" },
        // 8000 Hz would otherwise pass as 5.5 kHz and 12000 Hz as 11 kHz.
        { "8000 Hz", riff({ chunk("fmt ", fmtBody(1, 1, 8000, 16)), data }), "rate of 8000 Hz" },
        { "12000 Hz", riff({ chunk("fmt ", fmtBody(1, 1, 12000, 16)), data }), "rate of 12000 Hz" },
        { "48000 Hz", riff({ chunk("fmt ", fmtBody(1, 1, 48000, 16)), data }), "rate of 48000 Hz" },
        { "data before format", riff({ data, chunk("fmt ", fmtBody(1, 1, 11025, 16)) }),
            "no data chunk after" },
        { "cut off", riff({ chunk("fmt ", fmtBody(1, 1, 11025, 16)), chunk("data", samples, 4000) }),
            "cut off: its data chunk holds 40 of 4000 bytes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!*c.error) {
            WaveSound sound = ReadWaveFile(c.file);
            EXPECT_EQ(sound.rate, c.rate);
            EXPECT_EQ(sound.sampleCount, c.frames);
            EXPECT_EQ(sound.samples.size(), samples.size());
            continue;
        }
        // Part of the message is enough to match. An exception of another type is not caught here
        // and fails the test.
        try {
            ReadWaveFile(c.file);
            ADD_FAILURE() << "read";
        } catch (const SWFError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// WAVE files made by sox become ADPCM sounds that ffmpeg decodes back to the
// source's samples, give or take the coding error of the code size.
TEST(DefineSoundWAV, DecodesBackToTheSource)
{
    struct Case {
        int rate, channels, bits, codeSize;
        double minSnrDb;
    } cases[] = {
        { 11025, 1, 16, 2, 15 },
        { 11025, 1, 16, 4, 28 },
        { 22050, 2, 8, 3, 24 },
        { 44100, 2, 16, 5, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.bits << " bits, "
                                        << c.codeSize << "-bit codes");
        kvtest::TempDir dir;
        const auto wav = dir / "in.wav", swf = dir / "out.swf", back = dir / "back.wav";
        kvtest::makeToneWav(wav, c.rate, c.channels, c.bits, 0.9);
        ResetCharacterIds();
        HFStage stage;
        // Frames 0 to 9 at 10 a second span one second.
        stage.rate = 10;
        HFSound sound(std::make_unique<FDTDefineSoundWAV>(kvtest::readFileBytes(wav), c.codeSize));
        stage.GetFrame(0).AddObject(sound);
        stage.GetFrame(9);
        ASSERT_TRUE(stage.WriteMovie(swf));
        const kvtest::SwfFile file = kvtest::readSwfFile(swf.string());
        // front() is evaluated only when the check fails, so an empty problem list is not touched.
        ASSERT_TRUE(file.ok()) << file.problems.front();
        ASSERT_EQ(file.all<kvtest::SwfSound>().size(), 1u);
        EXPECT_EQ(file.all<kvtest::SwfSound>()[0]->format, 1);

        // The output is 16-bit even for the 8-bit source, which is why decoded is read two bytes a
        // sample below.
        ASSERT_TRUE(kvtest::runProcess({ "ffmpeg", "-v", "error", "-nostdin", "-y", "-i", swf.string(),
                                           "-c:a", "pcm_s16le", back.string() })
                        .ok());
        EXPECT_EQ(kvtest::soxiValue("-c", back), c.channels);
        EXPECT_EQ(kvtest::soxiValue("-r", back), c.rate);
        const Bytes source = kvtest::soxRawSamples(wav), decoded = kvtest::soxRawSamples(back);
        // Samples over all channels, not frames; the loop compares the interleaved values one by
        // one.
        const size_t count = source.size() / (c.bits / 8);
        // The padding bits of the last byte may decode as up to three more
        // samples of the last frame.
        ASSERT_GE(decoded.size() / 2, count);
        // The assertion before this keeps the unsigned difference from wrapping when decoded is
        // too short. Up to seven padding bits can hold three 2-bit codes.
        EXPECT_LE(decoded.size() / 2 - count, size_t(3 * c.channels));
        double signal = 0, noise = 0;
        for (size_t i = 0; i < count; ++i) {
            // 8-bit samples are unsigned around 128 and are scaled to 16 bits: 128 gives 0, 255
            // gives 32512. 16-bit ones are put together low byte first.
            const double s
                = c.bits == 16 ? int16_t(source[2 * i] | source[2 * i + 1] << 8) : source[i] * 256.0 - 32768;
            const double d = int16_t(decoded[2 * i] | decoded[2 * i + 1] << 8);
            signal += s * s;
            noise += (s - d) * (s - d);
        }
        // The ratio of energies in decibels: 40 dB asks for a signal 10000 times the noise. The
        // floor of 1 avoids a division by zero on an exact match.
        EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), c.minSnrDb);
    }
}

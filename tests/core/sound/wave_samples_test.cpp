/*
 * Checks the two steps between a fmt chunk and usable samples: ParseWaveFormat turns the chunk's
 * body into a WaveSampleFormat or gives a reason why it can't be read, and DecodeWaveSamples uses
 * such a format to turn raw bytes into signed 32-bit values. The decoding test fills the format by
 * hand, so the two are tested apart from each other.
 */
#include "core/sound/wave_samples.h"

#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace kv {
namespace {

using namespace kvtest::wavefile;

// Copies each float's bit pattern instead of converting its value: 1.0f is 0x3F800000 and is
// stored low byte first as 00 00 80 3F.
Bytes Float32(std::initializer_list<float> values)
{
    Bytes b;
    for (float f : values) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        put32(b, u);
    }
    return b;
}

Bytes Float64(std::initializer_list<double> values)
{
    Bytes b;
    for (double d : values) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        // The low half goes first, which makes the two 32-bit writes one little-endian 64-bit
        // value.
        put32(b, uint32_t(u));
        put32(b, uint32_t(u >> 32));
    }
    return b;
}

// Each form's smallest, middle and largest samples become full-scale values;
// float samples beyond -1..1 are clamped and NaN is silence.
TEST(WaveSamples, EachFormBecomesFullScaleValues)
{
    struct Case {
        const char* name;
        int bits;
        bool isFloat;
        Bytes bytes;
        // Integer samples are shifted up and not stretched, so the largest 16-bit one gives
        // 0x7FFF0000 and not INT32_MAX. Floats are scaled by INT32_MAX and rounded: 0.5 gives
        // 1073741823.5 and so 1073741824, and -1.0 gives -INT32_MAX, one above INT32_MIN.
        std::vector<int32_t> want;
    } cases[] = {
        { "8-bit", 8, false, { 0x00, 0x80, 0xFF }, { INT32_MIN, 0, 0x7F000000 } },
        { "16-bit", 16, false, { 0x00, 0x80, 0x00, 0x00, 0xFF, 0x7F }, { INT32_MIN, 0, 0x7FFF0000 } },
        { "24-bit", 24, false, { 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x7F },
            { INT32_MIN, 0x100, 0x7FFFFF00 } },
        { "32-bit", 32, false, { 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF }, { INT32_MIN, -1 } },
        { "32-bit float", 32, true, Float32({ -1.0f, 0.5f, 1.0f, 2.0f, -3.0f, NAN }),
            { -INT32_MAX, 1073741824, INT32_MAX, INT32_MAX, -INT32_MAX, 0 } },
        { "64-bit float", 64, true, Float64({ -0.25, 1.0, 1e300 }), { -536870912, INT32_MAX, INT32_MAX } },
    };
    for (const Case& c : cases) {
        WaveSampleFormat format;
        format.channels = 1;
        format.samplesPerSec = 8000;
        format.bitsPerSample = c.bits;
        format.isFloat = c.isFloat;
        // One element more than the samples fill, set to a marker value. The decoder has to stop
        // where the input bytes end, not where the output does.
        std::vector<int32_t> out(c.want.size() + 1, 12345);
        DecodeWaveSamples(format, c.bytes, out);
        EXPECT_EQ(std::vector<int32_t>(out.begin(), out.end() - 1), c.want) << c.name;
        EXPECT_EQ(out.back(), 12345) << c.name << ": nothing written past the samples";
    }
}

// The format chunk's tag, directly or as the extensible header's sub-format.
TEST(WaveSamples, FormatChunksNameTheirSamplesOrWhyTheyAreNotRead)
{
    auto extensible = [](uint16_t subTag, uint16_t bits) {
        Bytes b = fmtBody(0xFFFE, 2, 48000, bits);
        put16(b, 22); // extension size
        put16(b, bits); // valid bits
        put32(b, 3); // channel mask
        // The sub-format is a 16-byte GUID that begins with the ordinary format tag. With the 14
        // bytes after it, the extension comes to 2 + 4 + 16 = 22 bytes, as its size field says.
        put16(b, subTag);
        b.insert(
            b.end(), { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 });
        return b;
    };
    // IMA-ADPCM of this block size, with the frames per block it holds.
    auto ima = [](uint16_t channels, uint16_t blockAlign) {
        Bytes b;
        put16(b, 0x11);
        put16(b, channels);
        put32(b, 48000);
        put32(b, 48000u * blockAlign / 2041);
        put16(b, blockAlign);
        put16(b, 4);
        put16(b, 2);
        // Each channel's 4-byte block header holds one sample and every later byte holds two 4-bit
        // codes. A 2048-byte stereo block has (2048 - 8) * 2 / 2 + 1 = 2041 frames. With 2050
        // bytes, 2042 are left after the headers, which is no multiple of the 8 that one 4-byte
        // word per channel takes, so that block is refused.
        put16(b, uint16_t((blockAlign - 4 * channels) * 2 / channels + 1));
        return b;
    };
    struct Case {
        const char* name;
        Bytes fmt;
        // Checked for refused formats too, so the width has to be filled in before the refusal.
        // Only the chunk too short to hold a format leaves 0.
        int bits;
        bool isFloat;
        const char* unreadable; // a part of the reason, or null
    } cases[] = {
        { "PCM", fmtBody(1, 2, 48000, 24), 24, false, nullptr },
        { "float", fmtBody(3, 2, 48000, 64), 64, true, nullptr },
        { "extensible PCM", extensible(1, 32), 32, false, nullptr },
        { "extensible float", extensible(3, 32), 32, true, nullptr },
        { "extensible, cut short", fmtBody(0xFFFE, 2, 48000, 32), 32, false, "cut short" },
        { "ADPCM", fmtBody(2, 2, 48000, 4), 4, false, "compressed" },
        { "20-bit", fmtBody(1, 2, 48000, 20), 20, false, "20-bit" },
        { "no channels", fmtBody(1, 0, 48000, 16), 16, false, "no channels" },
        { "mu-law", fmtBody(7, 2, 48000, 8), 8, false, nullptr },
        { "A-law", fmtBody(6, 2, 48000, 8), 8, false, nullptr },
        { "16-bit mu-law", fmtBody(7, 2, 48000, 16), 16, false, "16-bit mu-law" },
        { "IMA-ADPCM", ima(2, 2048), 4, false, nullptr },
        { "IMA-ADPCM, a block of no whole words", ima(2, 2050), 4, false, "IMA-ADPCM blocks" },
        { "a rate of 2147483647 Hz", fmtBody(1, 2, 0xFFFFFFFF, 16), 16, false, "2147483647 Hz" },
        { "a rate of 1 Hz", fmtBody(3, 2, 1, 32), 32, true, "1 Hz" },
        { "33 channels", fmtBody(1, 33, 48000, 16), 16, false, "33 channels" },
        { "short chunk", Bytes(10, 1), 0, false, "no sample format" },
    };
    for (const Case& c : cases) {
        std::string why;
        // A rate above the int32_t range is held at its top, which is why 0xFFFFFFFF in the chunk
        // is reported as 2147483647 Hz.
        const WaveSampleFormat format = ParseWaveFormat(c.fmt, why);
        // Every readable row uses 2 channels at 48000 Hz, so both are checked here as constants;
        // some refused rows have other values on purpose.
        if (!c.unreadable) {
            EXPECT_TRUE(why.empty()) << c.name << ": " << why;
            EXPECT_EQ(format.channels, 2) << c.name;
            EXPECT_EQ(format.samplesPerSec, 48000) << c.name;
        } else {
            EXPECT_NE(why.find(c.unreadable), std::string::npos) << c.name << ": " << why;
        }
        EXPECT_EQ(format.bitsPerSample, c.bits) << c.name;
        EXPECT_EQ(format.isFloat, c.isFloat) << c.name;
    }
}

} // namespace
} // namespace kv

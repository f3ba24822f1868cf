#include "swf/sound/adpcm_encoder.h"

#include "../swf_bytes.h"
#include "swf/swf_error.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kv;
using kvtest::Hex;

TEST(AdpcmEncoder, Bytes)
{
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        int channels, codeSize;
        const char* bytes;
    } cases[] = {
        // UB[2] 0 (2-bit codes); packet header: sample 0, index 28 (step 107,
        // the first step of at least 100); then code 0 twice: 100 < 107 gives
        // +53 (index 27, step 97), 47 < 97 gives +48. 28 bits, padded.
        { "2-bit mono", { 0, 100, 100 }, 1, 2, "00 00 1C 00" },
        // UB[2] 2; header -1 (FFFF), index 2 (step 9, the first of at least
        // |-10 - -1|); -9 against step 9: sign, 4 (9 >= 9), not 2, not 1:
        // 1100. 28 bits, padded.
        { "4-bit, a negative step", { -1, -10 }, 1, 4, "BF FF C2 C0" },
        // Stereo: both headers first (index 0 for no change, index 0 for a
        // change of 7), then one code per channel: 000 for left, 010 for
        // right's 7 against step 7.
        { "3-bit stereo", { 0, 0, 0, 7 }, 2, 3, "40 00 00 00 00 00 20" },
        // A first difference beyond step 63's size starts at index 63; then
        // code 01 for a rise.
        { "start index at most 63", { 0, 32767 }, 1, 2, "00 00 3F 40" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(AdpcmEncode(c.samples, c.channels, c.codeSize)), c.bytes) << c.name;
}

TEST(AdpcmEncoder, PacketHeaderEvery4096Frames)
{
    // 4097 frames of 5-bit mono: header, 4095 codes, header again.
    std::vector<int16_t> samples(4097, 1234);
    std::vector<uint8_t> out = AdpcmEncode(samples, 1, 5);
    const size_t bits = 2 + 22 + 4095 * 5 + 22;
    ASSERT_EQ(out.size(), (bits + 7) / 8);
    // The second header's sample is the sample itself, 1234 = 0x04D2.
    const size_t at = 2 + 22 + 4095 * 5;
    uint32_t value = 0;
    for (size_t b = at; b < at + 16; ++b)
        value = value << 1 | ((out[b / 8] >> (7 - b % 8)) & 1);
    EXPECT_EQ(value, 1234u);
}

TEST(AdpcmEncoder, WidensEightBitSamplesAndRefusesBadArguments)
{
    // 8-bit 0x80 is silence, 0xFF the top: 0x7F00.
    EXPECT_EQ(AdpcmEncodePcm(std::vector<uint8_t> { 0x80, 0xFF }, false, 1, 2),
        AdpcmEncode(std::vector<int16_t> { 0, 0x7F00 }, 1, 2));
    EXPECT_EQ(AdpcmEncodePcm(std::vector<uint8_t> { 0x34, 0x12, 0xFF, 0xFF }, true, 1, 3),
        AdpcmEncode(std::vector<int16_t> { 0x1234, -1 }, 1, 3));

    const std::vector<int16_t> three = { 1, 2, 3 };
    EXPECT_THROW(AdpcmEncode(three, 1, 1), SWFError);
    EXPECT_THROW(AdpcmEncode(three, 1, 6), SWFError);
    EXPECT_THROW(AdpcmEncode(three, 3, 4), SWFError);
    EXPECT_THROW(AdpcmEncode(three, 2, 4), SWFError); // not whole frames
    EXPECT_EQ(Hex(AdpcmEncode({}, 1, 4)), "80");
}

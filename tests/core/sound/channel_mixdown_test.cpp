/*
 * Mixes small interleaved inputs with MixDownChannels and compares the whole output, so a wrong
 * length fails as well as a wrong value. The rows pin the weights: in the stereo rows with more
 * inputs, channels past the second go to both sides, so { 10, 20, 30 } gives (10 + 30) / 2 and (20
 * + 30) / 2.
 */
#include "core/sound/channel_mixdown.h"

#include <gtest/gtest.h>

#include <climits>

namespace kv {
namespace {

// Every channel of every frame is heard in the output, at a level that
// never wraps, whatever the channel counts.
TEST(ChannelMixdown, EveryChannelReachesTheOutputWithoutClipping)
{
    // Two samples of M already overflow a 32-bit sum, so the full-scale rows need wider arithmetic
    // before the division.
    constexpr int32_t M = INT32_MAX;
    struct Case {
        const char* name;
        int inChannels;
        int outChannels;
        std::vector<int32_t> in;
        std::vector<int32_t> want;
    } cases[] = {
        { "mono to mono", 1, 1, { 5, -7 }, { 5, -7 } },
        { "mono to stereo", 1, 2, { 5, -7 }, { 5, 5, -7, -7 } },
        { "stereo kept", 2, 2, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "stereo to mono", 2, 1, { 10, 20, M, M }, { 15, M } },
        { "3 to stereo", 3, 2, { 10, 20, 30 }, { 20, 25 } },
        { "4 to mono", 4, 1, { 4, 8, 12, 16, 0, 0, 0, 400 }, { 10, 100 } },
        { "6 to stereo, full scale", 6, 2, { M, M, M, M, M, M, INT32_MIN, 0, 0, 0, 0, 0 },
            { M, M, INT32_MIN / 5, 0 } },
        { "a frame cut short is left out", 3, 1, { 3, 3, 3, 9 }, { 3 } },
    };
    for (const Case& c : cases) {
        std::vector<int32_t> out;
        MixDownChannels(c.in, c.inChannels, c.outChannels, out);
        EXPECT_EQ(out, c.want) << c.name;
    }
}

} // namespace
} // namespace kv

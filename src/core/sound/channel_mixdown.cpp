/*
 * Converts interleaved frames one at a time: plain copies where no mixing is needed, otherwise
 * averages over a sum of the channels past the second, which both sides share.
 */
#include "core/sound/channel_mixdown.h"

namespace kv {

namespace {

// The sum is 64-bit because adding a few full-scale 32-bit samples would overflow. Division rounds
// towards zero.
int32_t Average(int64_t sum, int64_t count)
{
    return int32_t(sum / count);
}

} // namespace

void MixDownChannels(std::span<const int32_t> in, int inChannels, int outChannels, std::vector<int32_t>& out)
{
    // Cleared before the counts are checked, so refused counts leave it empty. The input must not
    // be a view of this same vector.
    out.clear();
    if (inChannels < 1 || (outChannels != 1 && outChannels != 2))
        return;
    const size_t inStep = size_t(inChannels);
    const size_t frames = in.size() / inStep;
    out.resize(frames * size_t(outChannels));
    for (size_t f = 0; f < frames; ++f) {
        const int32_t* frame = in.data() + f * inStep;
        int32_t* to = out.data() + f * size_t(outChannels);
        if (inChannels == 1) {
            for (int c = 0; c < outChannels; ++c)
                to[c] = frame[0];
            continue;
        }
        if (inChannels == 2 && outChannels == 2) {
            to[0] = frame[0];
            to[1] = frame[1];
            continue;
        }
        int64_t shared = 0;
        for (int c = 2; c < inChannels; ++c)
            shared += frame[c];
        if (outChannels == 1) {
            to[0] = Average(shared + frame[0] + frame[1], inChannels);
        } else {
            // Each side leaves out the opposite front channel: of six channels, the left averages
            // the first and the four shared ones, five values in all.
            to[0] = Average(shared + frame[0], inChannels - 1);
            to[1] = Average(shared + frame[1], inChannels - 1);
        }
    }
}

} // namespace kv

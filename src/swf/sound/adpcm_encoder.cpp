/*
 * Compresses 16-bit samples to ADPCM by coding each sample as its difference from a running
 * prediction. AdpcmEncodePcm widens raw bytes to samples and passes them to AdpcmEncode, which
 * writes the packet headers and hands the samples between them to EncodeSample. The per-channel
 * ChannelState carries prediction and step index from one sample to the next and is set afresh by
 * every packet header.
 */
#include "swf/sound/adpcm_encoder.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace kv {

namespace {

// Must stay in ascending order, because StartIndex searches it by bisection.
constexpr int kStepSizes[89] = { 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45,
    50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
    449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499,
    2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635,
    13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767 };

// Index changes by the code's magnitude bits, for code sizes 2 to 5.
constexpr int kIndexChange2[2] = { -1, 2 };
constexpr int kIndexChange3[4] = { -1, -1, 2, 4 };
constexpr int kIndexChange4[8] = { -1, -1, -1, -1, 2, 4, 6, 8 };
constexpr int kIndexChange5[16] = { -1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16 };
constexpr const int* kIndexChanges[4] = { kIndexChange2, kIndexChange3, kIndexChange4, kIndexChange5 };

constexpr size_t kPacketFrames = 4096;
constexpr int kMaxStartIndex = 63; // a packet header holds 6 bits

struct ChannelState {
    int prediction = 0;
    int index = 0;
};

// The smallest step index whose step covers the first difference.
int StartIndex(int difference)
{
    // A difference of 100 gives index 28 (step 107). Anything above 3024, the step at index 63, is
    // held at 63.
    const int* at = std::lower_bound(std::begin(kStepSizes), std::end(kStepSizes), std::abs(difference));
    return std::min(int(at - std::begin(kStepSizes)), kMaxStartIndex);
}

// Each magnitude bit stands for half the step of the bit before it. With 4-bit codes, index 0
// (step 7) and a difference of 10, the code is 6: 7 and 3 are taken, the prediction rises by 10
// and the index by 6.
void EncodeSample(SWFStream& out, ChannelState& state, int sample, int codeSize)
{
    const int sign = 1 << (codeSize - 1);
    int step = kStepSizes[state.index];
    int difference = sample - state.prediction;
    int code = 0;
    if (difference < 0) {
        code = sign;
        difference = -difference;
    }
    int change = 0;
    for (int bit = sign >> 1; bit; bit >>= 1) {
        if (difference >= step) {
            code |= bit;
            change += step;
            difference -= step;
        }
        step >>= 1;
    }
    // The step left after the last halving is added whatever the code, as a decoder does. The
    // prediction must follow the decoder's value, not the true sample, or errors would build up.
    change += step;
    state.prediction
        = std::clamp(code & sign ? state.prediction - change : state.prediction + change, -32768, 32767);
    state.index = std::clamp(state.index + kIndexChanges[codeSize - 2][code & (sign - 1)], 0, 88);
    out.WriteBits(uint32_t(code), codeSize);
}

} // namespace

std::vector<uint8_t> AdpcmEncode(std::span<const int16_t> samples, int channels, int codeSize)
{
    if (codeSize < 2 || codeSize > 5)
        throw SWFError("ADPCM code size " + std::to_string(codeSize) + " is outside 2..5");
    if (channels < 1 || channels > 2)
        throw SWFError("ADPCM sound of " + std::to_string(channels) + " channels");
    if (samples.size() % size_t(channels) != 0)
        throw SWFError("ADPCM samples do not make whole frames");

    const size_t frames = samples.size() / size_t(channels);
    SWFStream out;
    out.WriteBits(uint32_t(codeSize - 2), 2);
    ChannelState state[2];
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* frame = samples.data() + f * size_t(channels);
        for (int c = 0; c < channels; ++c) {
            if (f % kPacketFrames == 0) {
                // The last frame has no successor, so it is compared with itself and gets index 0.
                const int next = f + 1 < frames ? frame[channels + c] : frame[c];
                state[c] = { frame[c], StartIndex(next - frame[c]) };
                out.WriteBits(uint16_t(frame[c]), 16);
                out.WriteBits(uint32_t(state[c].index), 6);
            } else {
                EncodeSample(out, state[c], frame[c], codeSize);
            }
        }
    }
    out.FlushBits();
    return out.Bytes();
}

std::vector<uint8_t> AdpcmEncodePcm(std::span<const uint8_t> pcm, bool is16Bit, int channels, int codeSize)
{
    std::vector<int16_t> samples;
    if (is16Bit) {
        // An odd byte at the end is dropped.
        samples.resize(pcm.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(uint16_t(pcm[2 * i] | pcm[2 * i + 1] << 8));
    } else {
        samples.resize(pcm.size());
        // Byte 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(pcm[i] * 256 - 32768);
    }
    return AdpcmEncode(samples, channels, codeSize);
}

} // namespace kv

/*
 * Turns the sample forms a WAVE file may hold into 32-bit full-scale integers. ParseWaveFormat
 * comes first: it reads the format chunk and either accepts it or gives a reason in words. An
 * accepted format then drives the rest: FramesIn converts byte counts to frames, DecodeWaveSamples
 * converts samples that stand alone, and DecodeImaAdpcmBlock unpacks blocks in which each sample
 * builds on the one before. Narrower samples are moved to the top bits, so loudness is the same
 * whatever the width. No state is kept between calls.
 */
#include "core/sound/wave_samples.h"

#include "core/sound/riff_chunks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace kv {

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagALaw = 6;
constexpr uint16_t kTagMuLaw = 7;
constexpr uint16_t kTagImaAdpcm = 0x11;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The extensible format's sub-format GUID starts 24 bytes into the chunk data.
constexpr size_t kSubFormatAt = 24;
constexpr size_t kExtensibleBytes = 40;

int32_t FromFloat(double v)
{
    // NaN must go first: it passes through the clamp unchanged and has no integer value.
    // Infinities are caught by the clamp.
    if (!(v == v))
        return 0; // NaN
    const double scaled = std::clamp(v, -1.0, 1.0) * 2147483647.0;
    return int32_t(std::lround(scaled));
}

// G.711 expansion to 16-bit linear values.
int32_t FromMuLaw(uint8_t code)
{
    // The code is stored with its bits inverted, and the bias 0x84 added before the shift is taken
    // off again after it. Code 0xFF becomes 0 and gives 132 - 132 = 0; code 0x00 becomes 0xFF and
    // gives 132 - (252 << 7) = -32124.
    const uint8_t u = uint8_t(~code);
    const int32_t magnitude = ((int32_t(u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return (u & 0x80) ? 0x84 - magnitude : magnitude - 0x84;
}

// A set sign bit means positive here, the reverse of mu-law after its inversion. There is no exact
// zero: 0xD5 gives 8 and 0x55 gives -8, the middles of the two smallest steps.
int32_t FromALaw(uint8_t code)
{
    const uint8_t a = code ^ 0x55;
    int32_t magnitude = int32_t(a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    return (a & 0x80) ? magnitude : -magnitude;
}

constexpr std::array<int32_t, 89> kImaSteps = { 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31,
    34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279,
    307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878,
    2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493,
    10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767 };
// Indexed by the whole nibble; the sign bit changes nothing, so both halves are alike. Small
// differences shrink the step slowly, large ones widen it fast.
constexpr std::array<int, 16> kImaIndexSteps = { -1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8 };

// The decoder's running state for one channel. It is set from the channel's header at the start of
// a block, and index must stay within 0 to 88, the range of the step table.
struct ImaChannel {
    int32_t predictor = 0;
    int index = 0;

    // The nibble is a sign bit and three magnitude bits, in units of the current step. Each part
    // is shifted down by itself, and the rounding matters: with step 7, nibble 7 adds 0 + 7 + 3 +
    // 1 = 11, where a single multiplication would give 13. From a fresh state that yields
    // predictor 11 and index 8, so the next step is 16.
    int32_t Next(uint8_t nibble)
    {
        const int32_t step = kImaSteps[size_t(index)];
        int32_t diff = step >> 3;
        if (nibble & 4)
            diff += step;
        if (nibble & 2)
            diff += step >> 1;
        if (nibble & 1)
            diff += step >> 2;
        predictor = std::clamp(nibble & 8 ? predictor - diff : predictor + diff, -32768, 32767);
        index = std::clamp(index + kImaIndexSteps[nibble], 0, 88);
        return predictor;
    }
};

} // namespace

// Fields read before a fault is found stay in the result, so a caller can still show the channels
// or rate of a refused format. The format is fit for decoding when the reason comes back empty.
WaveSampleFormat ParseWaveFormat(std::span<const uint8_t> fmtData, std::string& unreadable)
{
    WaveSampleFormat format;
    unreadable.clear();
    if (fmtData.size() < 16) {
        unreadable = "it has no sample format";
        return format;
    }
    uint16_t tag = ReadLe16(fmtData, 0);
    format.channels = ReadLe16(fmtData, 2);
    // Dropping the top bit keeps the rate from turning negative; the range check below deals with
    // what remains.
    format.samplesPerSec = int32_t(ReadLe32(fmtData, 4) & 0x7FFFFFFF);
    format.blockAlign = ReadLe16(fmtData, 12);
    format.bitsPerSample = ReadLe16(fmtData, 14);
    if (tag == kTagExtensible) {
        if (fmtData.size() < kExtensibleBytes) {
            unreadable = "its extensible sample format is cut short";
            return format;
        }
        // The first two bytes of the sub-format GUID hold the ordinary format tag, so the branches
        // below treat both kinds of header alike.
        tag = ReadLe16(fmtData, kSubFormatAt);
    }
    if (tag == kTagFloat) {
        format.isFloat = true;
        format.encoding = WaveEncoding::Float;
        if (format.bitsPerSample != 32 && format.bitsPerSample != 64)
            unreadable = "it holds " + std::to_string(format.bitsPerSample) + "-bit float samples";
    } else if (tag == kTagPcm) {
        if (format.bitsPerSample != 8 && format.bitsPerSample != 16 && format.bitsPerSample != 24
            && format.bitsPerSample != 32)
            unreadable = "it holds " + std::to_string(format.bitsPerSample) + "-bit samples";
    } else if (tag == kTagALaw || tag == kTagMuLaw) {
        format.encoding = tag == kTagALaw ? WaveEncoding::ALaw : WaveEncoding::MuLaw;
        if (format.bitsPerSample != 8)
            unreadable = "it holds " + std::to_string(format.bitsPerSample) + "-bit "
                + (tag == kTagALaw ? "A-law" : "mu-law") + " samples";
    } else if (tag == kTagImaAdpcm) {
        format.encoding = WaveEncoding::ImaAdpcm;
        // Each channel's block opens with a 4-byte header holding its first
        // sample, then 4-byte words of eight 4-bit samples per channel.
        const int32_t headers = 4 * format.channels;
        // The channel count is tested before the remainder is taken, since headers would be a zero
        // divisor without channels.
        if (format.bitsPerSample != 4 || format.channels <= 0 || format.blockAlign <= headers
            || (format.blockAlign - headers) % headers != 0) {
            unreadable = "its IMA-ADPCM blocks are laid out in a way that is not read";
        } else {
            // Each byte after the headers holds two samples, and the header's own sample adds one:
            // a mono block of 256 bytes gives 252 * 2 + 1 = 505 frames.
            format.framesPerBlock = (format.blockAlign - headers) * 2 / format.channels + 1;
            // The frames per block are compared only when the chunk is long enough and its
            // extension size covers the field.
            const bool named = fmtData.size() >= 20 && ReadLe16(fmtData, 16) >= 2;
            if (named && ReadLe16(fmtData, 18) != format.framesPerBlock)
                unreadable = "its IMA-ADPCM blocks are laid out in a way that is not read";
        }
    } else {
        unreadable = "its samples are compressed (format " + std::to_string(tag)
            + "); PCM, float, A-law, mu-law and IMA-ADPCM samples are read";
    }
    if (!unreadable.empty())
        return format;
    // Checked after the encoding, so an unsupported encoding is reported ahead of a bad channel
    // count or rate.
    if (format.channels <= 0)
        unreadable = "its header names no channels";
    else if (format.channels > kMaxWaveChannels)
        unreadable = "its header names " + std::to_string(format.channels) + " channels; at most "
            + std::to_string(kMaxWaveChannels) + " are read";
    else if (format.samplesPerSec < kMinWaveRate || format.samplesPerSec > kMaxWaveRate)
        unreadable = "its header names a rate of " + std::to_string(format.samplesPerSec) + " Hz; sounds of "
            + std::to_string(kMinWaveRate) + " to " + std::to_string(kMaxWaveRate) + " Hz are read";
    return format;
}

// A partial last block counts its header frame and whole groups of eight. In stereo with 512-byte
// blocks of 505 frames, 600 bytes are one block and 88 bytes: 505 + 1 + (88 - 8) / 8 * 8 = 586. A
// rest too short for the headers adds nothing.
uint64_t WaveSampleFormat::FramesIn(uint64_t bytes) const
{
    if (channels <= 0)
        return 0;
    if (!InBlocks()) {
        const uint64_t frameBytes = uint64_t(std::max(BytesPerFrame(), 0));
        return frameBytes == 0 ? 0 : bytes / frameBytes;
    }
    if (blockAlign <= 0 || framesPerBlock <= 0)
        return 0;
    const uint64_t headers = 4 * uint64_t(channels);
    const uint64_t rest = bytes % uint64_t(blockAlign);
    const uint64_t last = rest < headers ? 0 : 1 + (rest - headers) / headers * 8;
    return bytes / uint64_t(blockAlign) * uint64_t(framesPerBlock) + last;
}

// Converts as many samples as both spans have room for; a cut-off last sample is ignored and the
// remaining output is left as it was.
void DecodeWaveSamples(const WaveSampleFormat& format, std::span<const uint8_t> bytes, std::span<int32_t> out)
{
    if (format.encoding == WaveEncoding::ALaw || format.encoding == WaveEncoding::MuLaw) {
        const size_t count = std::min(bytes.size(), out.size());
        for (size_t i = 0; i < count; ++i)
            out[i]
                = (format.encoding == WaveEncoding::ALaw ? FromALaw(bytes[i]) : FromMuLaw(bytes[i])) * 65536;
        return;
    }
    if (format.InBlocks())
        return;
    const size_t width = size_t(format.BytesPerSample());
    if (width == 0 || (format.isFloat ? width != 4 && width != 8 : width > 4))
        return;
    const size_t count = std::min(bytes.size() / width, out.size());
    const uint8_t* p = bytes.data();
    for (size_t i = 0; i < count; ++i, p += width) {
        if (format.isFloat && width == 4) {
            float f;
            // Copied, because the sample may lie at an address not aligned for its type.
            std::memcpy(&f, p, 4);
            out[i] = FromFloat(f);
        } else if (format.isFloat && width == 8) {
            double d;
            std::memcpy(&d, p, 8);
            out[i] = FromFloat(d);
        } else if (width == 1) {
            // 8-bit samples are unsigned around 0x80; flipping the top bit makes them signed, so
            // 0x80 gives 0 and 0x00 the lowest value.
            out[i] = int32_t(uint32_t(p[0] ^ 0x80) << 24);
        } else {
            // The little-endian bytes are placed so that the last one lands in the top bits and
            // brings the sign with it: for 24 bits they go to bits 8, 16 and 24, and FF FF FF
            // becomes -256.
            uint32_t v = 0;
            for (size_t b = 0; b < width; ++b)
                v |= uint32_t(p[b]) << (8 * (4 - width + b));
            out[i] = int32_t(v);
        }
    }
}

// Returns the frames written, or 0 without writing when the block lacks its full headers or the
// output is too small for its frames.
size_t DecodeImaAdpcmBlock(
    const WaveSampleFormat& format, std::span<const uint8_t> block, std::span<int32_t> out)
{
    const size_t channels = size_t(std::max(format.channels, 0));
    const size_t frames
        = size_t(std::min<uint64_t>(format.FramesIn(block.size()), uint64_t(format.framesPerBlock)));
    if (channels == 0 || frames == 0 || out.size() < frames * channels)
        return 0;
    std::vector<ImaChannel> state(channels);
    for (size_t c = 0; c < channels; ++c) {
        state[c].predictor = int16_t(ReadLe16(block, 4 * c));
        // The index comes from the file and selects a table entry, so it is limited to the last
        // one.
        state[c].index = std::min<int>(block[4 * c + 2], 88);
        out[c] = state[c].predictor * 65536;
    }
    // After the headers, each channel's 4-byte word holds its next eight
    // samples, low nibble first.
    const size_t wordsAt = 4 * channels;
    // FramesIn counts complete groups only, so the words read here lie within the block even when
    // it is cut short.
    for (size_t group = 0; 1 + group * 8 < frames; ++group)
        for (size_t c = 0; c < channels; ++c) {
            // Words alternate between the channels: in stereo, the second group of channel 0
            // starts at 8 + (1 * 2 + 0) * 4 = 16.
            const uint8_t* word = block.data() + wordsAt + (group * channels + c) * 4;
            for (size_t k = 0; k < 8; ++k) {
                const size_t frame = 1 + group * 8 + k;
                const uint8_t nibble = (word[k / 2] >> (k % 2 ? 4 : 0)) & 0x0F;
                const int32_t value = state[c].Next(nibble);
                if (frame < frames)
                    out[frame * channels + c] = value * 65536;
            }
        }
    return frames;
}

} // namespace kv

/*
 * Converts an opened wave file into samples at the output rate, ready for mixing. It works out the
 * converted length, width and loop start, then fills the samples by picking a source frame for
 * each output frame, without interpolation, from blocks already mixed down to the output's
 * channels. A last pass samples the result for its lowest and highest values. A refused or failed
 * read gives no result, while data that ends early still gives one.
 */
#include "capture/sound/sound_samples.h"

#include "core/sound/channel_mixdown.h"
#include "core/sound/wave_reader.h"
#include "core/util/msglog.h"

#include <algorithm>

namespace kv {

std::optional<sfxcache_t> ConvertWaveSamples(
    const std::string& name, WaveReader& reader, int outputRate, bool as8Bit)
{
    if (!reader.ok() || outputRate <= 0) {
        if (reader.status() == WaveFileStatus::Read)
            msglog_add("%s cannot be played: %s\n", name.c_str(), reader.unreadable().c_str());
        return std::nullopt;
    }
    const WaveSampleFormat& format = reader.format();
    const WavInfo& info = reader.info();
    const int channels = OutputChannelsOf(format.channels);
    const int64_t rate = format.samplesPerSec;
    // The frames the chunks announce, within the samples there are.
    const int64_t announced = int64_t(std::max(info.frameCount, 0)) / format.channels;
    // The smaller count wins, so a header that announces too much cannot stretch the sound.
    const int64_t sourceFrames = std::min<int64_t>(announced, int64_t(reader.Frames()));

    // 11025 frames at 11025 per second become 22050 at an output rate of 22050; fractions are
    // dropped.
    const int64_t length = sourceFrames * outputRate / rate;
    if (length * channels > kMaxConvertedSamples) {
        msglog_add("%s is too long to play\n", name.c_str());
        return std::nullopt;
    }
    sfxcache_t sc;
    sc.channels = channels;
    sc.speed = outputRate;
    // Only 8-bit PCM stays at one byte by itself; 8-bit data in another encoding gets two unless
    // as8Bit is set.
    sc.width = as8Bit || (format.bitsPerSample == 8 && format.encoding == WaveEncoding::Pcm) ? 1 : 2;
    sc.length = int32_t(length);
    sc.loopstart = info.loopStart < 0 ? -1 : int32_t(int64_t(info.loopStart) * outputRate / rate);
    const size_t count = size_t(sc.length) * size_t(channels);
    if (sc.width == 1)
        sc.data8.resize(count);
    else
        sc.data16.resize(count);

    // Each output frame takes the source frame at its time; the source is
    // read a block at a time.
    std::vector<int32_t> block, mixed;
    int64_t blockStart = 0, blockFrames = 0;
    for (int64_t i = 0; i < sc.length; ++i) {
        const int64_t source = std::min(i * rate / outputRate, sourceFrames - 1);
        // The source position never goes back, so one block is enough. From 11025 to 22050, output
        // frames 0 and 1 take source frame 0, and 2 and 3 take frame 1. The empty first block
        // forces a read at once.
        if (source >= blockStart + blockFrames) {
            blockStart = source;
            if (!reader.ReadFrames(uint64_t(source), kWaveBlockFrames, block)) {
                msglog_add("%s\n", reader.error().c_str());
                return std::nullopt;
            }
            MixDownChannels(block, format.channels, channels, mixed);
            blockFrames = int64_t(mixed.size()) / channels;
            if (blockFrames == 0)
                break; // cut short meanwhile: the rest stays silent
        }
        for (int c = 0; c < channels; ++c) {
            const int32_t s = mixed[size_t(source - blockStart) * size_t(channels) + size_t(c)];
            const size_t at = size_t(i) * size_t(channels) + size_t(c);
            if (sc.width == 1)
                sc.data8[at] = int8_t(To8Bit(s));
            else
                sc.data16[at] = int16_t(To16Bit(s));
        }
    }

    int32_t lo = sc.width == 1 ? 255 : 32767, hi = sc.width == 1 ? 0 : -32768;
    // Looks at about 120 values a second: every 183rd for mono at 22050. A step of 0 would never
    // end the loop, hence the test.
    const int64_t step = int64_t(channels) * outputRate / 120;
    if (step > 0)
        for (int64_t i = step; i < int64_t(count); i += step) {
            const int32_t s = sc.width == 1 ? sc.data8[size_t(i)] : sc.data16[size_t(i)];
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    sc.envelopeMin = int16_t(lo);
    sc.envelopeMax = int16_t(hi);
    return sc;
}

} // namespace kv

// The samples of one sound as the playback engine keeps them: converted once,
// when loaded, to the engine's output rate, as signed 8- or 16-bit values of
// one or two interleaved channels.
//
// A plain value; any thread may use one it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class WaveReader;

struct sfxcache_t {
    int32_t length = 0; // sample frames
    int32_t loopstart = -1; // frame of the file's loop point, -1 without one
    int32_t speed = 0; // frames per second: the output rate
    int32_t width = 2; // bytes per sample: 1 or 2
    int32_t stereo = 0; // kept 0
    int32_t channels = 1; // 1 or 2
    int16_t envelopeMin = 0; // smallest and largest sample value met when
    int16_t envelopeMax = 0; // sampling every 1/120 s
    std::vector<int8_t> data8; // width 1: length × channels samples
    std::vector<int16_t> data16; // width 2: length × channels samples

    int32_t SampleAt(int64_t frame, int channel) const
    {
        const size_t i = size_t(frame) * size_t(channels) + size_t(channel);
        return width == 1 ? data8[i] : data16[i];
    }
};

// Sounds whose converted samples would pass this limit (256 MiB of 16-bit
// samples) are refused.
inline constexpr int64_t kMaxConvertedSamples = int64_t(1) << 27;

// Converts the samples of a WAVE file (name only for the message log) to the
// output rate: each output frame takes the source frame at its time; more
// than two channels are mixed down to two (channel_mixdown.h); 8-bit PCM
// sources keep 8 bits, others become 16-bit values; with `as8Bit` the high
// byte of each value is kept. The file is read a block at a time through the
// reader, whose forms and limits it takes. None, with a log line, for a file
// the reader cannot read or a sound longer than the limit above.
std::optional<sfxcache_t> ConvertWaveSamples(
    const std::string& name, WaveReader& reader, int outputRate, bool as8Bit);

} // namespace kv

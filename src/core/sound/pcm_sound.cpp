/*
 * Reads a whole sound from a WaveReader into memory as plain PCM. The output format and total size
 * are settled first, then blocks of frames go through MixDownChannels and are narrowed to 8 or 16
 * bits.
 */
#include "core/sound/pcm_sound.h"

#include "core/sound/channel_mixdown.h"
#include "core/sound/wave_reader.h"

namespace kv {

bool ReadPcmSound(WaveReader& reader, uint64_t maxBytes, PcmSound& sound, std::string& why)
{
    sound = PcmSound {};
    if (!reader.ok()) {
        why = reader.status() == WaveFileStatus::Read ? reader.unreadable() : reader.error();
        return false;
    }
    const WaveSampleFormat& format = reader.format();
    sound.channels = OutputChannelsOf(format.channels);
    sound.samplesPerSec = format.samplesPerSec;
    sound.bitsPerSample = format.encoding == WaveEncoding::Pcm && format.bitsPerSample == 8 ? 8 : 16;
    // Computed in 64 bits and compared with the limit before any memory is reserved.
    const uint64_t total = reader.Frames() * uint64_t(sound.FrameBytes());
    if (total > maxBytes) {
        why = "it is too long";
        return false;
    }
    sound.bytes.reserve(size_t(total));
    std::vector<int32_t> block, mixed;
    for (uint64_t at = 0; at < reader.Frames(); at += kWaveBlockFrames) {
        if (!reader.ReadFrames(at, kWaveBlockFrames, block)) {
            why = reader.error();
            return false;
        }
        // Not a failure: the call still returns true, with the frames read up to here.
        if (block.empty())
            break; // cut short meanwhile
        MixDownChannels(block, format.channels, sound.channels, mixed);
        for (int32_t v : mixed) {
            if (sound.bitsPerSample == 8) {
                // 8-bit PCM is unsigned with its middle at 128, so a value of 0 is stored as 128.
                sound.bytes.push_back(uint8_t(To8Bit(v) + 128));
            } else {
                const int32_t s = To16Bit(v);
                // Low byte first: 0x1234 is stored as 34 12.
                sound.bytes.push_back(uint8_t(s));
                sound.bytes.push_back(uint8_t(s >> 8));
            }
        }
    }
    return true;
}

} // namespace kv

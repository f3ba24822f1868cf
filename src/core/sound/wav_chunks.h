// The format and sample data of a WAVE file held whole in memory, found by
// walking its chunks. Unlike CWave, which reads only the plain 44-byte layout
// of our own recordings, this reader takes any PCM WAVE file: other chunks may
// come before or after the samples, and a cue point with a "mark" label gives
// the sound a loop.
//
// Stateless; every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kv {

// Six 32-bit fields, in this order.
struct WavInfo {
    int32_t samplesPerSec = 0;
    int32_t bytesPerSample = 0; // bits per sample / 8 of one channel (1 when that is 0)
    int32_t channels = 0;
    int32_t loopStart = -1; // first cue point's sample offset; -1 without a "cue " chunk
    // Data bytes / bytes per sample (so it counts every channel's samples), or
    // loop start + the length of a "mark" label when the file has one.
    int32_t frameCount = 0;
    int32_t dataOffset = 0; // position of the first sample byte in the file
};

// Reads the chunks of a file. The name is used only in the message-log lines
// ("Missing RIFF/WAVE chunks\n", "Missing fmt chunk\n", "Microsoft PCM format
// only\n", "Missing data chunk\n", "Sound %s has a bad loop length"). A file
// that is not read to the end comes back with the fields found so far and
// zeros for the others; callers test rate and channels for 0. A data chunk
// that claims more bytes than the file holds counts only the bytes present.
WavInfo snd_get_wav_info(const char* name, std::span<const uint8_t> bytes);

// True when a movie can play a sound of this format: one or two channels at
// 1,000 to 200,000 samples per second. Any other header (65,535 channels,
// 1 Hz, 2^31 Hz) is damage or a sound no player plays, and the exports leave
// the sound out.
bool WavFormatFitsMovie(int channels, int samplesPerSec);

// The sample bytes of a file that snd_get_wav_info read: from the data offset
// to the end of the data chunk, clamped to the bytes present. Empty when the
// information does not describe a data chunk inside these bytes.
std::span<const uint8_t> WavSampleBytes(const WavInfo& info, std::span<const uint8_t> bytes);

} // namespace kv

// Sounds of any number of channels brought to the one or two channels an
// output takes (the playback engine, the movie exports, the mix).
//
// Values are the full-scale samples WaveReader gives (wave_samples.h),
// channels interleaved. One channel is copied to every output channel; two
// made one are averaged. From three channels on, the first two are the
// front left and right and every other channel belongs to both sides: mono
// is the average of all channels, stereo's left the average of the first
// channel and the channels past the second, its right that of the second
// and the same others. Averages never clip.
//
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

// `in` holds whole frames of `inChannels` (any count from 1); `out` receives
// as many frames of `outChannels` (1 or 2). Nothing for other counts.
void MixDownChannels(std::span<const int32_t> in, int inChannels, int outChannels, std::vector<int32_t>& out);

// The channel count an output of at most two channels gives a sound of
// `channels`: 1 stays 1, more become 2.
inline int OutputChannelsOf(int channels)
{
    return channels <= 1 ? 1 : 2;
}

} // namespace kv

// The SWF ADPCM sound format: 2 to 5 bits per sample and channel, in packets
// of 4096 sample frames. A packet starts, per channel, with the sample itself
// (16 bits) and a step index (6 bits); every further sample frame holds one
// code per channel. The stream begins with the code size (UB[2], size - 2)
// and ends padded with zero bits to a whole byte.
//
// Stateless functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

// Encodes interleaved 16-bit samples of `channels` (1 or 2) channels with
// codes of codeSize bits (2..5). Throws SWFError for other values, and for a
// sample count that is not a whole number of frames.
std::vector<uint8_t> AdpcmEncode(std::span<const int16_t> samples, int channels, int codeSize);

// The same from PCM bytes as a WAVE file holds them: 16-bit little-endian
// signed samples, or 8-bit unsigned ones (widened as byte * 256 - 32768).
std::vector<uint8_t> AdpcmEncodePcm(std::span<const uint8_t> pcm, bool is16Bit, int channels, int codeSize);

} // namespace kv

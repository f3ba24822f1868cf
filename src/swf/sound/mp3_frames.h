// MPEG audio Layer III frame headers (ISO/IEC 11172-3 and 13818-3 with the
// MPEG-2.5 extension) read from bytes that may come from anywhere: a header is
// taken only when its sync, version, layer, bit-rate and sample-rate fields are
// all valid, so every header taken gives a frame length of at least 24 bytes
// and a walk over frames always moves forward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kv {

struct Mp3FrameHeader {
    int versionBits = 0; // byte 1 bits 4-3: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int bitrateKbps = 0;
    int sampleRate = 0; // Hz
    int padding = 0; // 0 or 1
    int channelMode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int samples = 0; // sample frames in this audio frame: 1152 or 576
    size_t length = 0; // bytes of the whole frame, header included
};

// The header at offset, or none when the 4 bytes there are not a valid Layer
// III header (free-format bit rate, reserved version or sample rate included).
std::optional<Mp3FrameHeader> ParseMp3FrameHeader(std::span<const uint8_t> bytes, size_t offset);

// Bytes taken by ID3v2 tags at the start (0 without one).
size_t Mp3Id3v2Length(std::span<const uint8_t> bytes);

// The frames of a file: from the first frame after any ID3v2 tag up to the
// first place that is not a valid header or the last frame that ends inside
// the bytes (a cut-off frame at the end is not counted; an ID3v1 tag or other
// trailing data ends the walk).
struct Mp3FrameScan {
    Mp3FrameHeader first;
    size_t firstOffset = 0; // where the first frame starts
    size_t endOffset = 0; // just after the last whole frame
    uint32_t frameCount = 0;
    uint64_t sampleCount = 0; // the frames' samples added up
};

// None when no whole valid frame starts right after the ID3v2 tags.
std::optional<Mp3FrameScan> ScanMp3Frames(std::span<const uint8_t> bytes);

} // namespace kv

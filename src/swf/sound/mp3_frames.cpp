#include "swf/sound/mp3_frames.h"

namespace kv {

namespace {

// Layer III bit rates in kbit/s by bit-rate index; 0 (free format) and 15
// (reserved) are not usable.
constexpr int kBitratesMpeg1[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
constexpr int kBitratesMpeg2[16] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 };

// Sample rates by version bits (index 1 is the reserved version) and index.
constexpr int kSampleRates[4][3] = {
    { 11025, 12000, 8000 }, // MPEG-2.5
    { 0, 0, 0 }, // reserved
    { 22050, 24000, 16000 }, // MPEG-2
    { 44100, 48000, 32000 }, // MPEG-1
};

} // namespace

std::optional<Mp3FrameHeader> ParseMp3FrameHeader(std::span<const uint8_t> bytes, size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return std::nullopt;
    const uint8_t* h = bytes.data() + offset;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return std::nullopt;
    int version = (h[1] >> 3) & 3;
    int layer = (h[1] >> 1) & 3;
    int bitrateIndex = h[2] >> 4;
    int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;

    Mp3FrameHeader header;
    header.versionBits = version;
    header.bitrateKbps = version == 3 ? kBitratesMpeg1[bitrateIndex] : kBitratesMpeg2[bitrateIndex];
    header.sampleRate = kSampleRates[version][rateIndex];
    header.padding = (h[2] >> 1) & 1;
    header.channelMode = h[3] >> 6;
    header.samples = version == 3 ? 1152 : 576;
    int factor = version == 3 ? 144 : 72;
    header.length = size_t(factor * header.bitrateKbps * 1000 / header.sampleRate + header.padding);
    return header;
}

size_t Mp3Id3v2Length(std::span<const uint8_t> bytes)
{
    size_t at = 0;
    // "ID3", major version, revision, flags, then a 28-bit size in four 7-bit
    // bytes; a footer of 10 more bytes follows when flag bit 4 is set.
    while (bytes.size() - at >= 10 && bytes[at] == 'I' && bytes[at + 1] == 'D' && bytes[at + 2] == '3'
        && bytes[at + 3] != 0xFF && bytes[at + 4] != 0xFF
        && (bytes[at + 6] | bytes[at + 7] | bytes[at + 8] | bytes[at + 9]) < 0x80) {
        size_t size = size_t(bytes[at + 6]) << 21 | size_t(bytes[at + 7]) << 14 | size_t(bytes[at + 8]) << 7
            | bytes[at + 9];
        size_t total = 10 + size + ((bytes[at + 5] & 0x10) ? 10 : 0);
        if (total > bytes.size() - at)
            return bytes.size();
        at += total;
    }
    return at;
}

std::optional<Mp3FrameScan> ScanMp3Frames(std::span<const uint8_t> bytes)
{
    Mp3FrameScan scan;
    scan.firstOffset = Mp3Id3v2Length(bytes);
    size_t at = scan.firstOffset;
    while (auto header = ParseMp3FrameHeader(bytes, at)) {
        if (header->length > bytes.size() - at)
            break;
        if (scan.frameCount == 0)
            scan.first = *header;
        ++scan.frameCount;
        scan.sampleCount += uint64_t(header->samples);
        at += header->length;
    }
    if (scan.frameCount == 0)
        return std::nullopt;
    scan.endOffset = at;
    return scan;
}

} // namespace kv

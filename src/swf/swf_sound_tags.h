// Sound tags: event sounds (DefineSound, started by StartSound in
// swf_control_tags.h) and one streamed track (SoundStreamHead, then one
// SoundStreamBlock per frame).
#pragma once

#include "swf/swf_tag.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kv {

// SoundFormat values of the sound tags.
constexpr uint8_t kSoundFormatAdpcm = 1;
constexpr uint8_t kSoundFormatMp3 = 2;

// The format byte that DefineSound and SoundStreamHead share: UB[4] format
// (compression), UB[2] rate, UB[1] 16-bit, UB[1] stereo.
struct SoundFormatBits {
    SoundFormatBits(uint8_t format, uint8_t rate, bool is16Bit, bool stereo);
    void Write(SWFStream& stream) const;

    uint8_t format; // 4 bits
    uint8_t rate; // 2 bits
    bool is16Bit;
    bool stereo;
};

// An event sound (code 14): UI16 id, UB[4] format, UB[2] rate (0 5.5 kHz,
// 1 11 kHz, 2 22 kHz, 3 44 kHz), UB[1] 16-bit, UB[1] stereo, UI32 sample count,
// then the sound data. The tag owns its data; the data is written straight
// from it, so the tag must live until the movie is written (the movie owns it).
class FDTDefineSound : public FDT {
public:
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 14; }

    uint8_t Format() const { return m_bits.format; }
    uint32_t SampleCount() const { return m_sampleCount; }
    // The sound data as written after the sample count.
    const std::vector<uint8_t>& Data() const { return m_data; }

protected:
    // Takes the next character id. rate is 2 bits, is16Bit and stereo 1 bit.
    FDTDefineSound(uint8_t format, uint8_t rate, bool is16Bit, bool stereo, uint32_t sampleCount);

    std::vector<uint8_t> m_data;

private:
    SoundFormatBits m_bits;
    uint32_t m_sampleCount;
};

// An MP3 event sound: its data is SeekSamples (UI16 0) followed by a copy of
// the MP3 frames given. sampleCount is the sample frames the MP3 holds.
class FDTDefineSoundMP3 : public FDTDefineSound {
public:
    FDTDefineSoundMP3(
        uint8_t rate, bool is16Bit, bool stereo, uint32_t sampleCount, std::span<const uint8_t> mp3);
};

// The head of the streamed track (code 18): UI8 playback byte (reserved bits,
// playback rate, size and type as one byte), UB[4] compression, UB[2] rate,
// UB[1] 16-bit, UB[1] stereo, UI16 samples per frame; for MP3 (compression 2)
// then SI16 LatencySeek, which is always 0: the stream's blocks start with
// their first sample.
class FDTSoundStreamHead : public FDT {
public:
    // Playback byte of the system's streamed track: 11 kHz, 16-bit, mono.
    static constexpr uint8_t kPlaybackMono11k16Bit = 6;

    FDTSoundStreamHead(uint8_t playback, uint8_t compression, uint8_t rate, bool is16Bit, bool stereo,
        uint16_t samplesPerBlock);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 18; }

private:
    uint8_t m_playback;
    SoundFormatBits m_bits;
    uint16_t m_samplesPerBlock;
};

// One frame's piece of the streamed track (code 19): the block byte for byte
// (for MP3: UI16 sample count, SI16 seek samples, whole MP3 frames). The tag
// shares the block with whoever made it, so the bytes stay valid until the
// movie is written however long the maker lives.
class FDTSoundStreamBlock : public FDT {
public:
    explicit FDTSoundStreamBlock(std::shared_ptr<const std::vector<uint8_t>> block);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 19; }

private:
    std::shared_ptr<const std::vector<uint8_t>> m_block;
};

} // namespace kv

// HFStreamSound: the movie's sound track, streamed. The MP3 frames are cut
// into blocks of about 100 ms, one per frame of a 10 frame-per-second movie:
// block i belongs in the frame 100 * i ms after the sound's start. The first
// block comes with the SoundStreamHead.
//
// A block holds whole MP3 frames. Blocks of a stream whose frames do not
// divide evenly into 100 ms alternate between fewer and more frames; each
// block records its sample count and how many samples the player has to skip
// (seek) to keep the average at 100 ms. Frames left over at the end that do
// not fill a block make a last, shorter block, so no sound is lost.
//
// The blocks are shared with the SoundStreamBlock tags: the object may be
// destroyed as soon as its blocks have been added.
#pragma once

#include "swf/hf/hf_object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kv {

class HFStreamSound : public HFObject {
public:
    struct Block {
        // UI16 sample count, SI16 seek samples, then the block's MP3 frames.
        std::shared_ptr<const std::vector<uint8_t>> data;
        uint16_t sampleCount = 0;
        uint16_t seek = 0;
        uint32_t timeMs = 0; // 100 * block index
    };

    // rateCode (0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz), is16Bit and stereo
    // go into the stream head as the stream's format. The MP3 frames (see
    // Mp3AudioFrames) are copied into the blocks. Throws SWFError for data
    // that is not MP3 or is damaged.
    HFStreamSound(uint8_t rateCode, bool is16Bit, bool stereo, std::span<const uint8_t> mp3);
    ~HFStreamSound() override;

    // Samples in 100 ms at the first frame's sample rate.
    uint16_t SamplesPerBlock() const { return m_samplesPerBlock; }
    const std::vector<Block>& Blocks() const { return m_blocks; }

    // The block the next AddToFrame appends. Throws SWFError when there is
    // no such block.
    void SetCurrentBlock(size_t index);
    size_t CurrentBlock() const { return m_current; }

    // For block 0 first the SoundStreamHead (playback 11 kHz 16-bit mono,
    // MP3, the stream's format, SamplesPerBlock per frame), then a
    // SoundStreamBlock of the current block.
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

private:
    uint8_t m_rateCode;
    bool m_is16Bit;
    bool m_stereo;
    uint16_t m_samplesPerBlock = 0;
    std::vector<Block> m_blocks;
    size_t m_current = 0;
};

} // namespace kv

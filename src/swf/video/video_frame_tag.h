// FDTVideoFrame: one VideoFrame tag (code 61) of a Screen Video stream: the
// frame's number, its block grid and, for every block in the stream's order
// (bottom row first, each row from the left), the zlib-compressed pixels or
// nothing for a block that did not change since the previous frame.
//
// Screen Video limits: blocks are 16 to 256 pixels wide and high in steps of
// 16, pictures at most 4095 pixels on each side, and a block's compressed
// data at most 65535 bytes. The constructor and AddBlock throw SWFError for
// anything outside them rather than write fields that would wrap.
#pragma once

#include "swf/swf_tag.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kv {

// Throws SWFError unless the picture and block sizes fit the frame header's
// fields (see above).
void CheckScreenVideoGrid(int imageWidth, int imageHeight, int blockWidth, int blockHeight);

// One block of a frame; empty data means unchanged.
struct VideoFrameBlock {
    std::vector<uint8_t> data;
};

class FDTVideoFrame : public FDT {
public:
    // CharacterId() of the tag is the stream's id.
    FDTVideoFrame(uint16_t streamId, uint16_t frameNumber, int blockWidth, int blockHeight, int imageWidth,
        int imageHeight);

    // Appends a block holding a copy of the compressed bytes; no bytes make
    // an unchanged block. Throws SWFError for more than 65535 bytes.
    void AddBlock(std::span<const uint8_t> compressed);
    // A key frame is written with frame type 1; frame 0 always is one.
    void SetKeyFrame(bool key) { m_keyFrame = key; }
    bool IsKeyFrame() const { return m_keyFrame || m_frameNumber == 0; }

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 61; }

    uint16_t FrameNumber() const { return m_frameNumber; }
    const std::vector<VideoFrameBlock>& Blocks() const { return m_blocks; }

private:
    uint16_t m_frameNumber;
    uint16_t m_blockWidth, m_blockHeight;
    uint16_t m_imageWidth, m_imageHeight;
    bool m_keyFrame = false;
    std::vector<VideoFrameBlock> m_blocks;
};

} // namespace kv

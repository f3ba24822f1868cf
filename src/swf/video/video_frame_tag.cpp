/*
 * Checks a frame's sizes and block data as they are handed over, then writes them as one tag. The
 * constructor and AddBlock throw on values the bit fields could not hold, so Write packs them
 * without further checks. Blocks are kept and written in the order of the AddBlock calls, with no
 * position stored, so the caller must add one for each grid cell, unchanged ones included.
 */
#include "swf/video/video_frame_tag.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

#include <string>

namespace kv {

namespace {
// Frame type in the high nibble (1 key frame, 2 inter frame), codec 3.
constexpr uint8_t kKeyFrameType = 0x13;
constexpr uint8_t kInterFrameType = 0x23;
constexpr int kMaxImageSide = 0xFFF;
constexpr int kMaxBlockSide = 256;
}

void CheckScreenVideoGrid(int imageWidth, int imageHeight, int blockWidth, int blockHeight)
{
    auto blockOk = [](int side) { return side >= 16 && side <= kMaxBlockSide && side % 16 == 0; };
    if (!blockOk(blockWidth) || !blockOk(blockHeight))
        throw SWFError("screen video blocks of " + std::to_string(blockWidth) + " x "
            + std::to_string(blockHeight) + " pixels: each side must be a multiple of 16 from 16 to 256");
    if (imageWidth < 1 || imageHeight < 1 || imageWidth > kMaxImageSide || imageHeight > kMaxImageSide)
        throw SWFError("a screen video picture of " + std::to_string(imageWidth) + " x "
            + std::to_string(imageHeight) + " pixels: each side must be from 1 to 4095");
}

FDTVideoFrame::FDTVideoFrame(
    uint16_t streamId, uint16_t frameNumber, int blockWidth, int blockHeight, int imageWidth, int imageHeight)
    : FDT(streamId)
    , m_frameNumber(frameNumber)
{
    // Must come before the casts below, which would silently cut a larger int to 16 bits.
    CheckScreenVideoGrid(imageWidth, imageHeight, blockWidth, blockHeight);
    m_blockWidth = uint16_t(blockWidth);
    m_blockHeight = uint16_t(blockHeight);
    m_imageWidth = uint16_t(imageWidth);
    m_imageHeight = uint16_t(imageHeight);
}

void FDTVideoFrame::AddBlock(std::span<const uint8_t> compressed)
{
    if (compressed.size() > 0xFFFF)
        throw SWFError("a screen video block compressed to " + std::to_string(compressed.size())
            + " bytes; at most 65535 fit its size field");
    m_blocks.push_back({ std::vector<uint8_t>(compressed.begin(), compressed.end()) });
}

void FDTVideoFrame::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    body.WriteWord(m_frameNumber);
    body.WriteByte(IsKeyFrame() ? kKeyFrameType : kInterFrameType);
    // Block sides are stored in steps of 16, less one: 16 gives 0 and 256 gives 15, the most that
    // 4 bits hold. With the 12 bits of the picture side each pair fills two whole bytes.
    body.WriteBits(m_blockWidth / 16 - 1, 4);
    body.WriteBits(m_imageWidth, 12);
    body.WriteBits(m_blockHeight / 16 - 1, 4);
    body.WriteBits(m_imageHeight, 12);
    for (const VideoFrameBlock& block : m_blocks) {
        // The size is big-endian: a 16-bit bit field.
        body.WriteBits(uint32_t(block.data.size()), 16);
        // An unchanged block consists of its zero size alone.
        if (!block.data.empty())
            body.AppendExternal(block.data.data(), uint32_t(block.data.size()));
    }
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv

// FDTVideoStream: the DefineVideoStream tag (code 60) of a Screen Video
// stream: its character id, frame count and picture size in pixels. The
// frame count may be changed after the tag was added to a frame: the value
// at the time the movie is written is the one stored.
#pragma once

#include "swf/swf_tag.h"

#include <cstdint>

namespace kv {

class FDTVideoStream : public FDT {
public:
    // Takes the next character id (NextCharacterId).
    FDTVideoStream(uint16_t frameCount, uint16_t width, uint16_t height);

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 60; }

    uint16_t FrameCount() const { return m_frameCount; }
    void SetFrameCount(uint16_t frameCount) { m_frameCount = frameCount; }
    void SetSize(uint16_t width, uint16_t height)
    {
        m_width = width;
        m_height = height;
    }

private:
    uint16_t m_frameCount;
    uint16_t m_width;
    uint16_t m_height;
};

} // namespace kv

/*
 * Takes a new character id on construction and writes the stream's definition from the fields as
 * they stand when Write is called.
 */
#include "swf/video/video_stream_tag.h"

#include "swf/swf_stream.h"

namespace kv {

namespace {
// Reserved bits 0, deblocking 2 (off), smoothing on.
constexpr uint8_t kVideoFlags = 0x05;
constexpr uint8_t kScreenVideoCodec = 3;
}

FDTVideoStream::FDTVideoStream(uint16_t frameCount, uint16_t width, uint16_t height)
    : FDT(NextCharacterId())
    , m_frameCount(frameCount)
    , m_width(width)
    , m_height(height)
{
}

void FDTVideoStream::Write(SWFStream& stream) const
{
    // The record header holds the body's length, so the body is built in a stream of its own
    // first.
    SWFStream body;
    body.WriteWord(m_characterId);
    body.WriteWord(m_frameCount);
    body.WriteWord(m_width);
    body.WriteWord(m_height);
    body.WriteByte(kVideoFlags);
    body.WriteByte(kScreenVideoCodec);
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv

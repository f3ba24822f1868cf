/*
 * Holds the settings for starting a sound and writes them as a SOUNDINFO record, with a flag for
 * each optional field ahead of the fields themselves.
 */
#include "swf/sound/sound_info.h"

#include "swf/swf_stream.h"

namespace kv {

SoundInfo::SoundInfo(uint8_t syncBits, bool hasLoops, bool hasOutPoint, bool hasInPoint, uint32_t inPoint,
    uint32_t outPoint, uint16_t loopCount, std::optional<SoundEnvelopePoint> envelope)
    : m_syncBits(syncBits & 0x0F)
    , m_hasLoops(hasLoops)
    , m_hasOutPoint(hasOutPoint)
    , m_hasInPoint(hasInPoint)
    , m_inPoint(inPoint)
    , m_outPoint(outPoint)
    , m_loopCount(loopCount)
    , m_envelope(envelope)
{
}

void SoundInfo::Write(SWFStream& stream) const
{
    // The four sync bits and four flags fill exactly one byte, so the fields after them start on a
    // byte boundary.
    stream.WriteBits(m_syncBits, 4);
    stream.WriteBits(m_envelope ? 1 : 0, 1);
    stream.WriteBits(m_hasLoops ? 1 : 0, 1);
    stream.WriteBits(m_hasOutPoint ? 1 : 0, 1);
    stream.WriteBits(m_hasInPoint ? 1 : 0, 1);
    if (m_hasInPoint)
        stream.WriteDWord(m_inPoint);
    if (m_hasOutPoint)
        stream.WriteDWord(m_outPoint);
    if (m_hasLoops)
        stream.WriteWord(m_loopCount);
    if (m_envelope) {
        // The count of envelope points, which is 1 because the class holds at most one.
        stream.WriteByte(1);
        stream.WriteDWord(m_envelope->pos44);
        stream.WriteWord(m_envelope->leftLevel);
        stream.WriteWord(m_envelope->rightLevel);
    }
}

} // namespace kv

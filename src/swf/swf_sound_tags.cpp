/*
 * Builds the records of event sounds and of the streamed track. Each Write fills a scratch body
 * with the small fields and passes it to WriteRecord; sound data is added as an external block, by
 * reference, so the tag must outlive the final write. Lengths are checked before they are narrowed
 * to 32 bits.
 */
#include "swf/swf_sound_tags.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

#include <limits>
#include <string>

namespace kv {

namespace {

// Sound data goes out as one external block of a tag whose body length is a
// 32-bit field; refuse what could not be written rather than cut it.
uint32_t CheckedBlockLength(size_t length, size_t headerBytes)
{
    // Subtracting from the limit avoids a sum that could wrap. With 7 header bytes the longest
    // data accepted is 4294967288 bytes.
    if (length > std::numeric_limits<uint32_t>::max() - headerBytes)
        throw SWFError("sound data of " + std::to_string(length) + " bytes does not fit a tag");
    return uint32_t(length);
}

} // namespace

// Values are cut to their field widths, so a rate of 5 becomes 1 and Format() returns what is
// written.
SoundFormatBits::SoundFormatBits(uint8_t format, uint8_t rate, bool is16Bit, bool stereo)
    : format(format & 0x0F)
    , rate(rate & 3)
    , is16Bit(is16Bit)
    , stereo(stereo)
{
}

// The fields fill exactly one byte, which keeps an aligned body aligned for AppendExternal. MP3 at
// rate 1, 16-bit, mono gives 0010 01 1 0, or 0x26.
void SoundFormatBits::Write(SWFStream& stream) const
{
    stream.WriteBits(format, 4);
    stream.WriteBits(rate, 2);
    stream.WriteBits(is16Bit ? 1 : 0, 1);
    stream.WriteBits(stereo ? 1 : 0, 1);
}

FDTDefineSound::FDTDefineSound(uint8_t format, uint8_t rate, bool is16Bit, bool stereo, uint32_t sampleCount)
    : FDT(NextCharacterId())
    , m_bits(format, rate, is16Bit, stereo)
    , m_sampleCount(sampleCount)
{
}

void FDTDefineSound::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    m_bits.Write(body);
    body.WriteDWord(m_sampleCount);
    // The 7 bytes are the id (2), the format byte (1) and the sample count (4) written above.
    body.AppendExternal(m_data.data(), CheckedBlockLength(m_data.size(), 7));
    WriteRecord(stream, TagCode(), body);
}

FDTDefineSoundMP3::FDTDefineSoundMP3(
    uint8_t rate, bool is16Bit, bool stereo, uint32_t sampleCount, std::span<const uint8_t> mp3)
    : FDTDefineSound(kSoundFormatMp3, rate, is16Bit, stereo, sampleCount)
{
    // Checked before the copy is made; the 2 extra bytes are the SeekSamples field stored in
    // m_data.
    CheckedBlockLength(mp3.size(), 7 + 2);
    m_data.reserve(mp3.size() + 2);
    m_data.assign(2, 0); // SeekSamples
    m_data.insert(m_data.end(), mp3.begin(), mp3.end());
}

FDTSoundStreamHead::FDTSoundStreamHead(
    uint8_t playback, uint8_t compression, uint8_t rate, bool is16Bit, bool stereo, uint16_t samplesPerBlock)
    : m_playback(playback)
    , m_bits(compression, rate, is16Bit, stereo)
    , m_samplesPerBlock(samplesPerBlock)
{
}

void FDTSoundStreamHead::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteByte(m_playback);
    m_bits.Write(body);
    body.WriteWord(m_samplesPerBlock);
    if (m_bits.format == kSoundFormatMp3)
        body.WriteWord(0); // LatencySeek
    WriteRecord(stream, TagCode(), body);
}

FDTSoundStreamBlock::FDTSoundStreamBlock(std::shared_ptr<const std::vector<uint8_t>> block)
    : m_block(std::move(block))
{
    if (!m_block)
        throw SWFError("a sound stream block without data");
    // Write narrows the size without another check, so the block must not grow after this.
    CheckedBlockLength(m_block->size(), 0);
}

void FDTSoundStreamBlock::Write(SWFStream& stream) const
{
    SWFStream body;
    body.AppendExternal(m_block->data(), uint32_t(m_block->size()));
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv

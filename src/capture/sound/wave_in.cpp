/*
 * Records by collecting the blocks that the audio callback delivers and joining them on request.
 * The usual order is SetFormat, Open, Record, then MakeWave. The block list and frame count are
 * shared with the audio thread under m_lock; the frame size reaches the callback through the
 * atomic m_align, so it need not touch m_wave.
 */
#include "capture/sound/wave_in.h"

#include "platform/audio/audio_in.h"

namespace kv {

CWaveIn::CWaveIn()
    : m_audio(std::make_unique<AudioIn>())
{
}

CWaveIn::~CWaveIn()
{
    // The callback uses this object, and m_blocks and m_lock are destroyed before m_audio, so the
    // device has to be closed while they still exist.
    Close();
}

void CWaveIn::SetFormat(int channels, int samplesPerSec, int bitsPerSample)
{
    m_wave.SetPcmFormat(channels, samplesPerSec, bitsPerSample);
}

bool CWaveIn::IsOpen() const
{
    return m_audio->isOpen();
}

bool CWaveIn::OpenDevice(size_t blockBytes)
{
    AudioFormat format = audioFormatOf(m_wave);
    size_t frame = format.frameBytes() > 0 ? size_t(format.frameBytes()) : 1;
    // Whole frames only: 4096 bytes with 6-byte frames become 4092. A request below one frame
    // becomes one frame, and the fallback frame size of 1 avoids a division by zero.
    blockBytes = blockBytes / frame * frame;
    if (blockBytes == 0)
        blockBytes = frame;
    if (!m_audio->open(m_device.GetName(), format, blockBytes,
            [this](const uint8_t* data, size_t bytes) { OnData(data, bytes); })) {
        m_error = m_audio->errorText();
        return false;
    }
    m_blockBytes = blockBytes;
    m_align = m_wave.GetFormat().blockAlign;
    m_error.clear();
    return true;
}

bool CWaveIn::Open()
{
    return OpenDevice(m_blockBytes);
}

bool CWaveIn::Record(size_t blockBytes)
{
    if (!IsOpen()) {
        m_error = "The recording device is not open";
        return false;
    }
    // Pausing comes before the clearing, so a last block of the old recording is dropped with the
    // rest instead of opening the new one.
    if (!Pause())
        return false;
    if (blockBytes != m_blockBytes && !OpenDevice(blockBytes))
        return false;
    {
        std::lock_guard lock(m_lock);
        m_blocks.clear();
        m_frames = 0;
    }
    const WaveFormat& f = m_wave.GetFormat();
    // Setting the same format again empties the samples that an earlier MakeWave left in m_wave.
    m_wave.SetPcmFormat(f.channels, static_cast<int>(f.samplesPerSec), f.bitsPerSample);
    return Resume();
}

bool CWaveIn::Pause()
{
    return !IsOpen() || m_audio->pause();
}

bool CWaveIn::Resume()
{
    if (!IsOpen())
        return true;
    return m_audio->start();
}

bool CWaveIn::Close()
{
    if (!IsOpen())
        return true;
    m_audio->close(); // waits for a running callback
    return true;
}

void CWaveIn::OnData(const uint8_t* data, size_t bytes)
{
    int align = m_align;
    // A block delivered while the device stops is kept, as every other.
    if (align == 0 || bytes < size_t(align))
        return;
    std::lock_guard lock(m_lock);
    m_blocks.emplace_back(align, data, bytes / align);
    m_frames += int64_t(bytes / align);
}

CWave CWaveIn::MakeWave()
{
    std::vector<uint8_t> joined;
    {
        std::lock_guard lock(m_lock);
        joined.reserve(size_t(m_frames) * m_wave.GetFormat().blockAlign);
        for (const CWaveBuffer& block : m_blocks)
            joined.insert(joined.end(), block.GetBuffer(), block.GetBuffer() + block.GetByteSize());
    }
    // The joined samples also stay in m_wave, where GetWave shows them until the next Record or
    // SetFormat; the caller gets a copy.
    m_wave.SetData(std::move(joined));
    return m_wave;
}

int64_t CWaveIn::GetPosition() const
{
    if (!IsOpen())
        return -1;
    std::lock_guard lock(m_lock);
    return m_frames;
}

} // namespace kv

/*
 * Builds frame buffers whose byte count is always frames × block size; a block size of 0 or less
 * gives an empty buffer.
 */
#include "capture/sound/wave_buffer.h"

#include <algorithm>

namespace kv {

CWaveBuffer::CWaveBuffer(int blockSize, size_t frames)
    : m_blockSize(std::max(blockSize, 0))
    , m_frames(m_blockSize ? frames : 0)
    , m_bytes(m_frames * m_blockSize)
{
}

CWaveBuffer::CWaveBuffer(int blockSize, const uint8_t* data, size_t frames)
    : CWaveBuffer(blockSize, frames)
{
    std::copy_n(data, m_bytes.size(), m_bytes.begin());
}

CWaveBuffer::CWaveBuffer(int blockSize, std::vector<uint8_t>&& bytes)
    : m_blockSize(std::max(blockSize, 0))
    , m_bytes(std::move(bytes))
{
    // With 4-byte frames, 10 bytes make 2 frames and are cut to 8.
    m_frames = m_blockSize ? m_bytes.size() / m_blockSize : 0;
    m_bytes.resize(m_frames * m_blockSize);
}

} // namespace kv

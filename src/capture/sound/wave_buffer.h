// CWaveBuffer: one block of PCM sample frames in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class CWaveBuffer {
public:
    CWaveBuffer() = default;
    // frames zeroed frames of blockSize bytes each.
    CWaveBuffer(int blockSize, size_t frames);
    // A copy of frames × blockSize bytes.
    CWaveBuffer(int blockSize, const uint8_t* data, size_t frames);
    // Takes over the bytes; a trailing partial frame is dropped.
    CWaveBuffer(int blockSize, std::vector<uint8_t>&& bytes);

    // Bytes of one sample frame.
    int GetBlockSize() const { return m_blockSize; }
    size_t GetNumSamples() const { return m_frames; }
    size_t GetByteSize() const { return m_bytes.size(); }
    uint8_t* GetBuffer() { return m_bytes.data(); }
    const uint8_t* GetBuffer() const { return m_bytes.data(); }

private:
    int m_blockSize = 0;
    size_t m_frames = 0;
    std::vector<uint8_t> m_bytes; // m_frames × m_blockSize
};

} // namespace kv

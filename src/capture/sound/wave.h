// CWave: PCM sound in memory, read and written as a RIFF/WAVE file with the
// plain 44-byte header ("RIFF", "WAVEfmt " with a 16-byte format chunk, then
// "data" directly).
//
// The reader is strict: it accepts exactly that layout and throws
// WaveFileException for anything else (other chunks, a longer format chunk, a
// block align of 0, sample bytes past the end of the file). A trailing partial
// sample frame is dropped. A CWave is used by one thread at a time.
#pragma once

#include "capture/sound/wave_buffer.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv {

class Archive;

class WaveFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The 18-byte format record, in file order.
struct WaveFormat {
    uint16_t formatTag = 1; // 1 = PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0; // bytes of one sample frame
    uint16_t bitsPerSample = 0;
    uint16_t cbSize = 0; // always 0
};

class CWave {
public:
    static constexpr size_t kHeaderBytes = 44;

    CWave() = default;
    CWave(const CWave&) = default;
    CWave& operator=(const CWave&) = default;
    CWave(CWave&&) noexcept = default;
    CWave& operator=(CWave&&) noexcept = default;

    const WaveFormat& GetFormat() const { return m_format; }
    // PCM with that layout; the samples are replaced by an empty buffer.
    void SetPcmFormat(int channels, int samplesPerSec, int bitsPerSample);

    uint8_t* GetBuffer() { return m_buffer.GetBuffer(); }
    const uint8_t* GetBuffer() const { return m_buffer.GetBuffer(); }
    // Sample frames and their bytes (frames × block align).
    size_t GetNumSamples() const { return m_buffer.GetNumSamples(); }
    size_t GetBufferLength() const { return m_buffer.GetByteSize(); }

    // Copies frames into the wave's buffer. A wave without samples gets a
    // buffer of that many frames; otherwise its buffer keeps its length, is
    // cleared, and as many frames as both sides have are copied.
    void SetData(const uint8_t* samples, size_t frames);
    // Takes over the bytes as the samples (a trailing partial frame is dropped).
    void SetData(std::vector<uint8_t>&& samples);

    // The whole RIFF/WAVE file. Sounds of 4 GiB and more cannot be written
    // (WaveFileException).
    std::vector<uint8_t> ToBytes() const;
    // Reads a whole RIFF/WAVE file from memory; throws WaveFileException.
    static CWave FromBytes(std::span<const uint8_t> bytes);

    // Writes the file through a temporary file beside it, so that a failed
    // save leaves an older file intact. 1 written, 0 failed.
    int SaveToFile(const std::filesystem::path& path) const;
    // Throws WaveFileException (naming the path) for a file it cannot read.
    static CWave LoadFromFile(const std::filesystem::path& path);

    // Storing writes the RIFF form into the archive, loading reads it (and
    // throws WaveFileException).
    void Serialize(Archive& ar);

private:
    void write(Archive& ar) const;
    void read(Archive& ar);

    WaveFormat m_format;
    CWaveBuffer m_buffer;
};

} // namespace kv

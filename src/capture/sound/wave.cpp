/*
 * Turns a wave in memory into the bytes of a WAVE file and back. ToBytes and SaveToFile call write
 * directly, FromBytes and LoadFromFile reach read through Serialize, so the layout is spelled out
 * in one writer and one reader that must stay in step. The format record and the sample buffer
 * belong together: SetPcmFormat replaces both, and both SetData forms measure frames by the block
 * align already in m_format, so the format has to be set before the samples.
 */
#include "capture/sound/wave.h"

#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace kv {

namespace {

// The length of the tag decides how many bytes are consumed, so "WAVEfmt " takes 8 at once. The
// local array holds 8 bytes, so a longer tag must not be passed.
void requireTag(Archive& ar, const char* tag)
{
    char got[8];
    size_t n = std::strlen(tag);
    ar.readBytes(got, n);
    if (std::memcmp(got, tag, n) != 0)
        throw WaveFileException(std::string("not a plain PCM wave file: \"") + tag + "\" expected");
}

} // namespace

void CWave::SetPcmFormat(int channels, int samplesPerSec, int bitsPerSample)
{
    m_format = WaveFormat {};
    m_format.formatTag = 1;
    m_format.channels = static_cast<uint16_t>(channels);
    m_format.samplesPerSec = static_cast<uint32_t>(samplesPerSec);
    // The first factor is widened to 64 bits so that the product cannot overflow int before the
    // division: 2 channels × 16 bits × 44100 / 8 = 176400.
    m_format.avgBytesPerSec = static_cast<uint32_t>(int64_t(channels) * bitsPerSample * samplesPerSec / 8);
    m_format.blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    m_format.bitsPerSample = static_cast<uint16_t>(bitsPerSample);
    m_buffer = CWaveBuffer(m_format.blockAlign, 0);
}

void CWave::SetData(const uint8_t* samples, size_t frames)
{
    if (m_buffer.GetNumSamples() == 0) {
        m_buffer = CWaveBuffer(m_format.blockAlign, samples, frames);
        return;
    }
    uint8_t* out = m_buffer.GetBuffer();
    // Clearing first leaves zero bytes behind a shorter input: 100 frames put into a 400-frame
    // buffer leave frames 100 to 399 at 0. The input must not point into this buffer, as it would
    // be wiped before the copy.
    std::fill_n(out, m_buffer.GetByteSize(), uint8_t(0));
    std::copy_n(samples, std::min(frames, m_buffer.GetNumSamples()) * m_format.blockAlign, out);
}

void CWave::SetData(std::vector<uint8_t>&& samples)
{
    m_buffer = CWaveBuffer(m_format.blockAlign, std::move(samples));
}

void CWave::Serialize(Archive& ar)
{
    if (ar.isStoring())
        write(ar);
    else
        read(ar);
}

void CWave::write(Archive& ar) const
{
    uint64_t bytes = GetBufferLength();
    // The RIFF size counts what follows its own field, 44 - 8 = 36 header bytes plus the samples,
    // and must fit 32 bits. The test comes before the first write, so a refused sound puts nothing
    // into the archive.
    if (bytes > 0xFFFFFFFFull - 36)
        throw WaveFileException("sound too long for a wave file");
    ar.writeBytes("RIFF", 4);
    ar.writeUInt32(static_cast<uint32_t>(bytes + 36));
    ar.writeBytes("WAVEfmt ", 8);
    ar.writeUInt32(16);
    ar.writeUInt16(m_format.formatTag);
    ar.writeUInt16(m_format.channels);
    ar.writeUInt32(m_format.samplesPerSec);
    ar.writeUInt32(m_format.avgBytesPerSec);
    ar.writeUInt16(m_format.blockAlign);
    ar.writeUInt16(m_format.bitsPerSample);
    ar.writeBytes("data", 4);
    ar.writeUInt32(static_cast<uint32_t>(bytes));
    ar.writeBytes(GetBuffer(), bytes);
}

// Bytes after the samples are left unread. Errors thrown here as WaveFileException pass the catch
// below unchanged; only those of the archive are reworded.
void CWave::read(Archive& ar)
{
    try {
        requireTag(ar, "RIFF");
        (void)ar.readUInt32(); // the RIFF size is not needed
        requireTag(ar, "WAVEfmt ");
        if (ar.readUInt32() != 16)
            throw WaveFileException("not a plain PCM wave file: format chunk is not 16 bytes");
        // Read into a local record, so that a header or sample block that fails leaves the wave as
        // it was.
        WaveFormat format;
        format.formatTag = ar.readUInt16();
        format.channels = ar.readUInt16();
        format.samplesPerSec = ar.readUInt32();
        format.avgBytesPerSec = ar.readUInt32();
        format.blockAlign = ar.readUInt16();
        format.bitsPerSample = ar.readUInt16();
        requireTag(ar, "data");
        uint32_t bytes = ar.readUInt32();
        if (format.blockAlign == 0)
            throw WaveFileException("not a plain PCM wave file: block align is 0");
        // Refused when the file holds fewer bytes than the header claims.
        std::vector<uint8_t> samples = ar.readBlock(bytes);
        // The format goes in first because SetData splits the bytes by m_format.blockAlign.
        m_format = format;
        SetData(std::move(samples));
    } catch (const ArchiveException& e) {
        throw WaveFileException(std::string("not a plain PCM wave file: ") + e.what());
    }
}

std::vector<uint8_t> CWave::ToBytes() const
{
    Archive ar = Archive::forWriting();
    write(ar);
    return ar.takeBytes();
}

CWave CWave::FromBytes(std::span<const uint8_t> bytes)
{
    Archive ar = Archive::forReading(bytes);
    CWave wave;
    wave.Serialize(ar);
    return wave;
}

int CWave::SaveToFile(const std::filesystem::path& path) const
{
    AtomicFile file(path);
    if (file.failed())
        return 0;
    try {
        Archive ar = Archive::forWriting(file.stream());
        write(ar);
        // The archive is closed before the commit, and an exception up to here returns 0 without
        // reaching the commit.
        ar.close();
    } catch (const std::exception&) {
        return 0;
    }
    return file.commit().ok ? 1 : 0;
}

CWave CWave::LoadFromFile(const std::filesystem::path& path)
{
    try {
        Archive ar = Archive::forReading(path);
        CWave wave;
        wave.Serialize(ar);
        return wave;
    } catch (const std::exception& e) {
        // This also catches the WaveFileException thrown by read, so its text ends up behind the
        // path.
        throw WaveFileException(ShownName(path.string()) + ": " + e.what());
    }
}

} // namespace kv

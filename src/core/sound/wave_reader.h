// Reading a WAVE file's samples a block at a time, in bounded memory: what
// the timeline (a sound's length and waveform), the mix and the movie
// exports read a sound file through. Opening reads only the chunk headers
// and the small chunks that describe the sound; the samples are read when
// asked, as full-scale numbers (wave_samples.h), whatever their form on the
// disk (8 to 32-bit integer, 32 and 64-bit float, extensible, A-law, mu-law,
// IMA-ADPCM). A header that cannot be true (wave_samples.h) leaves the
// samples unread, with the reason in unreadable().
//
// The same files are taken and refused as ReadWaveFile takes and refuses
// them (wave_file.h): only a regular file, chunks bounded by
// kMaxWaveFileBytes, a chunk of 2 GiB or more ending the chunks.
//
// One thread at a time per reader.
#pragma once

#include "core/sound/wav_chunks.h"
#include "core/sound/wave_file.h"
#include "core/sound/wave_samples.h"
#include "platform/regular_file.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {

// "RIFF", its size and "WAVE" open every WAVE file.
constexpr uint64_t kWaveRiffHeaderBytes = 12;

// A chunk header of a WAVE file on the disk.
struct WaveChunkHeader {
    char id[4] = {};
    uint64_t offset = 0; // of the id
    uint32_t declared = 0; // the size field as written
    uint64_t dataBytes = 0; // the declared size, clamped to the file
    uint64_t next = 0; // where the next chunk would start

    bool Is(const char* four) const;
};

// The chunks after the RIFF header, up to the first that is no chunk (an id
// of other than printable characters), the first of 2 GiB or more, or the
// end of the file. False when a read fails.
bool WalkWaveChunks(RegularFile& in, std::vector<WaveChunkHeader>& chunks);
// Where those chunks end (from the RIFF header's end), clamped to the file.
uint64_t WaveChunksEnd(const std::vector<WaveChunkHeader>& chunks, uint64_t fileSize);

class WaveReader {
public:
    explicit WaveReader(const std::filesystem::path& path);

    WaveFileStatus status() const { return m_status; }
    // Why the file was not read (status not Read), for the message log.
    const std::string& error() const { return m_error; }
    // Why a WAVE file's samples cannot be read (a compressed or unusual
    // form, no data chunk), in words for the user; empty when they can.
    const std::string& unreadable() const { return m_unreadable; }
    // The samples can be read.
    bool ok() const { return m_status == WaveFileStatus::Read && m_unreadable.empty(); }

    const WaveSampleFormat& format() const { return m_format; }
    // The chunks' information as snd_get_wav_info gives it for the same
    // file (the loop of a cue point and "mark" label included); bytes per
    // sample and frame count also for float and extensible files.
    const WavInfo& info() const { return m_info; }
    // Whole sample frames in the data chunk (clamped to the file).
    uint64_t Frames() const { return m_frames; }
    // The frame count's length: trunc(frameCount / (channels × rate) × 1000)
    // ms; 0 when the samples cannot be read.
    int32_t DurationMs() const;

    // Frames [first, first + count) as full-scale values, channels
    // interleaved; fewer at the end of the samples, none past it. False,
    // with error() set, when the read fails.
    bool ReadFrames(uint64_t first, size_t count, std::vector<int32_t>& out);
    // Sample bytes read so far.
    uint64_t bytesRead() const { return m_bytesRead; }

private:
    void Fail(WaveFileStatus status, const std::string& why);
    bool ReadBlockFrames(uint64_t first, size_t count, std::vector<int32_t>& out);

    std::filesystem::path m_path;
    RegularFile m_file;
    WaveFileStatus m_status = WaveFileStatus::Missing;
    std::string m_error;
    std::string m_unreadable;
    WaveSampleFormat m_format;
    WavInfo m_info;
    uint64_t m_dataOffset = 0;
    uint64_t m_frames = 0;
    uint64_t m_dataBytes = 0; // clamped to the file
    uint64_t m_bytesRead = 0;
    std::vector<uint8_t> m_raw;
};

// Frames read at a time by the readers of whole sounds: a few hundred
// kilobytes whatever the sound's length.
constexpr size_t kWaveBlockFrames = 1 << 15;

} // namespace kv

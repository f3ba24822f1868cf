// Reading a WAVE file into memory, for the parts of the program that need a
// sound whole (playback, the sound edits, the AVI's sound track). The
// timeline, the mix and the SWF export read sounds a block at a time through
// WaveReader (wave_reader.h), which takes and refuses the same files.
//
// Only a regular file is read: a FIFO, a device or a folder, also behind a
// link, is refused at once and never waited on. What is read is bounded by
// the file's own chunks: the RIFF header and the chunks that follow it, up
// to the end of the last one (clamped to the file), never more than
// kMaxWaveFileBytes. Bytes after the chunks (padding, a tag another program
// appended) are not read. A chunk whose size reaches 2 GiB ends the chunks,
// as it does for snd_get_wav_info; a file whose chunks would then run past
// kMaxWaveFileBytes is refused before anything but its chunk headers is read.
//
// Stateless; any thread. A read takes as long as the file's samples are
// large: the GUI thread leaves sounds it has not read yet to a worker.
#pragma once

#include "core/sound/wav_chunks.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {

// A chunk size is a signed 32-bit number to every reader of the program.
constexpr uint64_t kMaxWaveFileBytes = uint64_t(1) << 31;

enum class WaveFileStatus {
    Read, // bytes and info hold the file (info may still show no PCM format)
    Missing, // nothing at the path, or a folder on its way is missing
    Refused, // not a regular file, or more than a WAVE file can hold
    NotWave, // no "RIFF" ... "WAVE" header
    Unreadable, // no permission, or an I/O error
};

struct WaveFile {
    WaveFileStatus status = WaveFileStatus::Missing;
    std::vector<uint8_t> bytes; // from the file's start to the end of its chunks
    WavInfo info;
    std::string error; // why it was not read, for the message log

    // Read, and PCM samples of some rate and channel count.
    bool ok() const { return status == WaveFileStatus::Read && info.samplesPerSec > 0 && info.channels > 0; }
    // The file is no sound at all (a FIFO, a device, a huge file): the
    // damaged-file message names it.
    bool refused() const { return status == WaveFileStatus::Refused; }
};

WaveFile ReadWaveFile(const std::filesystem::path& path);

// The status of a file that could not be opened for reading (errno).
WaveFileStatus WaveOpenStatus(int error);

} // namespace kv

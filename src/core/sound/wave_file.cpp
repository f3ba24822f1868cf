/*
 * Loads a sound in two passes over one open file. The first pass reads the RIFF header and then
 * the chunk headers, to learn where the last chunk ends; the second reads from the file's start to
 * that end into one buffer, which is then parsed. A failure on the way returns at once with an
 * empty buffer, a status and a message that starts with the file's name.
 */
#include "core/sound/wave_file.h"

#include "core/sound/riff_chunks.h"
#include "core/sound/wave_reader.h"
#include "platform/regular_file.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace kv {

namespace {

WaveFile WaveReadFailure(WaveFileStatus status, const std::filesystem::path& path, const std::string& why)
{
    WaveFile file;
    file.status = status;
    file.error = ShownName(path.string()) + ": " + why;
    return file;
}

// Where the chunks after the RIFF header end, clamped to the file's size;
// 0 when a read fails.
uint64_t WaveChunksEnd(RegularFile& in)
{
    std::vector<WaveChunkHeader> chunks;
    if (!WalkWaveChunks(in, chunks))
        return 0;
    return WaveChunksEnd(chunks, in.size());
}

} // namespace

// WaveReader's constructor sorts its open errors through this too, so both ways of reading give
// the same status for the same errno.
WaveFileStatus WaveOpenStatus(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return WaveFileStatus::Missing;
    if (error == EINVAL || error == EISDIR || error == ENXIO || error == ELOOP)
        return WaveFileStatus::Refused;
    return WaveFileStatus::Unreadable;
}

WaveFile ReadWaveFile(const std::filesystem::path& path)
{
    RegularFile in(path);
    if (!in.isOpen()) {
        const int e = in.error();
        const WaveFileStatus status = WaveOpenStatus(e);
        return WaveReadFailure(
            status, path, status == WaveFileStatus::Refused ? "not a regular file" : std::strerror(e));
    }
    std::array<uint8_t, kWaveRiffHeaderBytes> riff {};
    const int64_t got = in.readAt(0, riff);
    if (got < 0)
        return WaveReadFailure(WaveFileStatus::Unreadable, path, std::strerror(in.error()));
    if (got != int64_t(riff.size()) || !HasFourCC(riff, 0, "RIFF") || !HasFourCC(riff, 8, "WAVE"))
        return WaveReadFailure(WaveFileStatus::NotWave, path, "no RIFF/WAVE header");
    const uint64_t end = WaveChunksEnd(in);
    // 0 can only mean a failed read: the end of the chunks is otherwise at least the 12 bytes of
    // the RIFF header.
    if (end == 0)
        return WaveReadFailure(WaveFileStatus::Unreadable, path, std::strerror(in.error()));
    if (end > kMaxWaveFileBytes)
        return WaveReadFailure(
            WaveFileStatus::Refused, path, "its chunks announce more than a WAVE file can hold");

    WaveFile file;
    try {
        // The end is clamped to the file, so a chunk size larger than the file cannot inflate this
        // buffer.
        file.bytes.resize(size_t(end));
    } catch (const std::bad_alloc&) {
        return WaveReadFailure(WaveFileStatus::Unreadable, path, std::strerror(ENOMEM));
    }
    const int64_t read = in.readAt(0, file.bytes);
    if (read < 0)
        return WaveReadFailure(WaveFileStatus::Unreadable, path, std::strerror(in.error()));
    // A file cut short meanwhile gives what it still holds.
    file.bytes.resize(size_t(read));
    // The status is Read even if the parser then finds no PCM format; ok() checks the rate and
    // channels as well.
    file.status = WaveFileStatus::Read;
    file.info = snd_get_wav_info(path.string().c_str(), file.bytes);
    return file;
}

} // namespace kv

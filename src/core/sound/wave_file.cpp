#include "core/sound/wave_file.h"

#include "core/sound/riff_chunks.h"
#include "platform/regular_file.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace kv {

namespace {

constexpr uint64_t kWaveHeaderBytes = 12; // "RIFF", size, "WAVE"
// A WAVE file has a handful of chunks; the walk stops long before a file of
// tiny chunks could keep it busy.
constexpr int kMaxWaveChunks = 4096;

bool IsRiffChunkId(const uint8_t* id)
{
    return std::all_of(id, id + 4, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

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
    const uint64_t size = in.size();
    uint64_t end = kWaveHeaderBytes;
    uint64_t at = kWaveHeaderBytes;
    for (int n = 0; n < kMaxWaveChunks && at + 8 <= size; ++n) {
        std::array<uint8_t, 8> header {};
        if (in.readAt(at, header) != int64_t(header.size()))
            return 0;
        if (!IsRiffChunkId(header.data()))
            break; // not a chunk: padding or what another program appended
        const uint32_t declared = ReadLe32(header, 4);
        const uint64_t next = at + 8 + declared + (declared & 1);
        end = std::max(end, std::min(next, size));
        if (declared >= 0x80000000u)
            break;
        at = next;
    }
    return end;
}

} // namespace

WaveFile ReadWaveFile(const std::filesystem::path& path)
{
    RegularFile in(path);
    if (!in.isOpen()) {
        const int e = in.error();
        if (e == ENOENT || e == ENOTDIR)
            return WaveReadFailure(WaveFileStatus::Missing, path, std::strerror(e));
        if (e == EINVAL || e == EISDIR || e == ENXIO || e == ELOOP)
            return WaveReadFailure(WaveFileStatus::Refused, path, "not a regular file");
        return WaveReadFailure(WaveFileStatus::Unreadable, path, std::strerror(e));
    }
    std::array<uint8_t, kWaveHeaderBytes> riff {};
    const int64_t got = in.readAt(0, riff);
    if (got < 0)
        return WaveReadFailure(WaveFileStatus::Unreadable, path, std::strerror(in.error()));
    if (got != int64_t(riff.size()) || !HasFourCC(riff, 0, "RIFF") || !HasFourCC(riff, 8, "WAVE"))
        return WaveReadFailure(WaveFileStatus::NotWave, path, "no RIFF/WAVE header");
    const uint64_t end = WaveChunksEnd(in);
    if (end == 0)
        return WaveReadFailure(WaveFileStatus::Unreadable, path, std::strerror(in.error()));
    if (end > kMaxWaveFileBytes)
        return WaveReadFailure(
            WaveFileStatus::Refused, path, "its chunks announce more than a WAVE file can hold");

    WaveFile file;
    try {
        file.bytes.resize(size_t(end));
    } catch (const std::bad_alloc&) {
        return WaveReadFailure(WaveFileStatus::Unreadable, path, std::strerror(ENOMEM));
    }
    const int64_t read = in.readAt(0, file.bytes);
    if (read < 0)
        return WaveReadFailure(WaveFileStatus::Unreadable, path, std::strerror(in.error()));
    // A file cut short meanwhile gives what it still holds.
    file.bytes.resize(size_t(read));
    file.status = WaveFileStatus::Read;
    file.info = snd_get_wav_info(path.string().c_str(), file.bytes);
    return file;
}

} // namespace kv

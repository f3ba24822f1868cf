// WAVE files of any chunk layout read from untrusted bytes, then cut, trimmed
// and joined: never a bad access, and every new file keeps the format and has
// sizes that agree with what it holds.
#include "core/sound/wav_chunks.h"
#include "core/sound/wav_edit.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A new file is a WAVE file of the source's format whose data chunk ends
// where the file ends, whatever the order of the source's chunks.
void check(const std::optional<std::vector<uint8_t>>& file, const kv::WavInfo& info)
{
    if (!file)
        return;
    kv::WavInfo again = kv::snd_get_wav_info("again", *file);
    size_t offset = size_t(again.dataOffset);
    if (again.channels != info.channels || again.samplesPerSec != info.samplesPerSec
        || again.bytesPerSample != info.bytesPerSample || offset < 8 || file->size() < offset
        || le32(*file, offset - 4) != file->size() - offset || le32(*file, 4) != file->size() - 8)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    kv::WavInfo info = kv::snd_get_wav_info("fuzz", bytes);
    std::span<const uint8_t> samples = kv::WavSampleBytes(info, bytes);
    if (!samples.empty() && (samples.data() < data || samples.data() + samples.size() > data + size))
        std::abort();
    if (info.samplesPerSec <= 0 || info.channels <= 0 || samples.data() == nullptr
        || info.samplesPerSec > 200000 || info.channels > 8)
        return 0;
    check(kv::BuildWavCut(info, bytes, 3, 7), info);
    kv::WavInfo at = info;
    at.frameCount = info.frameCount / 2 + 1;
    check(kv::BuildWavTrim(at, bytes, true), info);
    check(kv::BuildWavTrim(at, bytes, false), info);
    check(kv::BuildWavDelayed(info, info, bytes, bytes, 5), info);
    return 0;
}

#include "core/sound/wav_edit.h"

#include "core/sound/riff_chunks.h"
#include "core/sound/wave_samples.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <numeric>

namespace kv {

namespace {

constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull;

// What the editing needs of a source: the header of the new files, its
// sample bytes and the size of one sample frame. None when the information
// does not fit the bytes (a file snd_get_wav_info could not read).
struct Source {
    std::vector<uint8_t> header;
    std::span<const uint8_t> samples;
    uint64_t frameBytes = 0;
    uint64_t bytesPerSecond = 0;
};

void appendChunk(std::vector<uint8_t>& out, const char* id, std::span<const uint8_t> body)
{
    out.insert(out.end(), id, id + 4);
    out.resize(out.size() + 4);
    WriteLe32(out.data() + out.size() - 4, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2)
        out.push_back(0);
}

// The header of a new file: "RIFF", "WAVE", the source's chunks that come
// before its samples as they stand, its format chunk when that comes later
// (chunks may be in any order), then the data chunk's id and size. Chunks after
// the samples are left out. The RIFF and data sizes are set by assemble().
std::optional<std::vector<uint8_t>> headerOf(const WavInfo& info, std::span<const uint8_t> bytes)
{
    auto riff = FindRiffChunk(bytes, 0, "RIFF");
    if (!riff || !HasFourCC(bytes, riff->dataOffset, "WAVE"))
        return std::nullopt;
    const size_t first = riff->dataOffset + 4;
    const size_t dataId = size_t(info.dataOffset) - 8;
    auto data = FindRiffChunk(bytes, first, "data");
    auto fmt = FindRiffChunk(bytes, first, "fmt ");
    if (!data || data->idOffset != dataId || !fmt || fmt->dataBytes < 16)
        return std::nullopt;
    std::vector<uint8_t> header { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E' };
    header.insert(header.end(), bytes.begin() + long(first), bytes.begin() + long(dataId));
    if (fmt->idOffset > dataId)
        appendChunk(header, "fmt ", bytes.subspan(fmt->dataOffset, fmt->dataBytes));
    header.insert(header.end(), { 'd', 'a', 't', 'a', 0, 0, 0, 0 });
    return header;
}

std::optional<Source> sourceOf(const WavInfo& info, std::span<const uint8_t> bytes)
{
    if (info.samplesPerSec <= 0 || info.channels <= 0 || info.bytesPerSample <= 0)
        return std::nullopt;
    std::span<const uint8_t> samples = WavSampleBytes(info, bytes);
    if (samples.data() == nullptr)
        return std::nullopt;
    auto header = headerOf(info, bytes);
    if (!header)
        return std::nullopt;
    Source source;
    source.header = std::move(*header);
    source.samples = samples;
    source.frameBytes = uint64_t(info.channels) * uint64_t(info.bytesPerSample);
    source.bytesPerSecond = source.frameBytes * uint64_t(info.samplesPerSec);
    return source;
}

uint64_t roundUp(uint64_t value, uint64_t step)
{
    return (value + step - 1) / step * step;
}

// Bytes of `ms` milliseconds of sound, moved up to a whole sample frame.
uint64_t bytesOfTime(const Source& source, int32_t ms)
{
    uint64_t raw = source.bytesPerSecond * uint64_t(std::max(ms, 0)) / 1000;
    return roundUp(raw, source.frameBytes);
}

// A new file: the header with its data size and RIFF size set for
// `dataBytes` sample bytes, then the pieces in order (a piece without data
// stands for that many zero bytes).
struct Piece {
    std::span<const uint8_t> bytes;
    uint64_t zeros = 0;
};

std::vector<uint8_t> assemble(const std::vector<uint8_t>& header, std::initializer_list<Piece> pieces)
{
    uint64_t dataBytes = 0;
    for (const Piece& piece : pieces)
        dataBytes += piece.bytes.size() + piece.zeros;
    std::vector<uint8_t> out;
    out.reserve(size_t(header.size() + dataBytes));
    out.insert(out.end(), header.begin(), header.end());
    WriteLe32(out.data() + out.size() - 4, uint32_t(dataBytes));
    WriteLe32(out.data() + 4, uint32_t(header.size() + dataBytes - 8));
    for (const Piece& piece : pieces) {
        out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
        out.resize(out.size() + size_t(piece.zeros), 0);
    }
    return out;
}

bool fits(const std::vector<uint8_t>& header, uint64_t dataBytes)
{
    return header.size() + dataBytes <= kMaxDataBytes;
}

// Writes a new file and reads it back: it must hold the source's format and
// exactly the bytes built, or it is removed again. Callers delete the source
// only after this succeeded, so a file that cannot be read back must not count
// as written.
// The form a built file's chunks name: as snd_get_wav_info reads integer
// PCM, else from its format chunk, for the other forms of fixed-size frames;
// no channels when there is none.
WavInfo builtForm(std::span<const uint8_t> file)
{
    WavInfo info = snd_get_wav_info("", file);
    if (info.channels > 0)
        return info;
    const auto riff = FindRiffChunk(file, 0, "RIFF");
    if (!riff)
        return {};
    const auto fmt = FindRiffChunk(file, riff->dataOffset + 4, "fmt ");
    const auto data = FindRiffChunk(file, riff->dataOffset + 4, "data");
    if (!fmt || !data)
        return {};
    std::string unreadable;
    const WaveSampleFormat form = ParseWaveFormat(file.subspan(fmt->dataOffset, fmt->dataBytes), unreadable);
    if (!unreadable.empty() || form.InBlocks())
        return {};
    WavInfo built;
    built.channels = form.channels;
    built.samplesPerSec = form.samplesPerSec;
    built.bytesPerSample = std::max(1, form.BytesPerSample());
    built.dataOffset = int32_t(data->dataOffset);
    return built;
}

bool write(
    const std::filesystem::path& path, const std::optional<std::vector<uint8_t>>& file, const WavInfo& format)
{
    if (!file)
        return false;
    const WavInfo built = builtForm(*file);
    if (built.channels != format.channels || built.samplesPerSec != format.samplesPerSec
        || built.bytesPerSample != format.bytesPerSample || built.dataOffset <= 0)
        return false;
    if (!WriteFileAtomically(path, { std::span<const uint8_t>(*file) }).ok)
        return false;
    std::vector<uint8_t> back;
    if (ReadWholeFile(path, back).ok && back == *file)
        return true;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

} // namespace

std::optional<std::vector<uint8_t>> BuildWavDelayed(const WavInfo& first, const WavInfo& second,
    std::span<const uint8_t> firstBytes, std::span<const uint8_t> secondBytes, int32_t ms)
{
    auto a = sourceOf(first, firstBytes);
    auto b = sourceOf(second, secondBytes);
    if (!a || !b || first.samplesPerSec != second.samplesPerSec || first.channels != second.channels
        || first.bytesPerSample != second.bytesPerSample)
        return std::nullopt;
    // The lead is also kept even, so the data chunk needs no pad byte.
    uint64_t lead = roundUp(bytesOfTime(*a, ms), std::lcm(a->frameBytes, uint64_t(2)));
    uint64_t secondBytesWanted = uint64_t(std::max(second.frameCount, 0)) * uint64_t(second.bytesPerSample);
    std::span<const uint8_t> later
        = b->samples.first(size_t(std::min<uint64_t>(secondBytesWanted, b->samples.size())));
    uint64_t dataBytes = lead + later.size();
    if (!fits(a->header, dataBytes))
        return std::nullopt;
    std::span<const uint8_t> earlier = a->samples.first(size_t(std::min<uint64_t>(lead, a->samples.size())));
    return assemble(a->header, { { earlier }, { {}, lead - earlier.size() }, { later } });
}

std::optional<std::vector<uint8_t>> BuildWavCut(
    const WavInfo& info, std::span<const uint8_t> bytes, int32_t fromMs, int32_t lengthMs)
{
    auto source = sourceOf(info, bytes);
    if (!source)
        return std::nullopt;
    uint64_t start = bytesOfTime(*source, fromMs);
    if (start >= source->samples.size())
        return std::nullopt;
    uint64_t cut = std::min<uint64_t>(bytesOfTime(*source, lengthMs), source->samples.size() - start);
    std::span<const uint8_t> before = source->samples.first(size_t(start));
    std::span<const uint8_t> after = source->samples.subspan(size_t(start + cut));
    return assemble(source->header, { { before }, { after } });
}

std::optional<std::vector<uint8_t>> BuildWavTrim(
    const WavInfo& info, std::span<const uint8_t> bytes, bool keepAfter)
{
    auto source = sourceOf(info, bytes);
    if (!source)
        return std::nullopt;
    uint64_t cut = uint64_t(std::max(info.frameCount, 0)) * uint64_t(info.bytesPerSample);
    cut = std::min<uint64_t>(cut / source->frameBytes * source->frameBytes, source->samples.size());
    std::span<const uint8_t> kept
        = keepAfter ? source->samples.subspan(size_t(cut)) : source->samples.first(size_t(cut));
    return assemble(source->header, { { kept } });
}

bool snd_write_wav_delayed(const std::filesystem::path& path, const WavInfo& first, const WavInfo& second,
    std::span<const uint8_t> firstBytes, std::span<const uint8_t> secondBytes, int32_t ms)
{
    return write(path, BuildWavDelayed(first, second, firstBytes, secondBytes, ms), first);
}

bool snd_write_wav_cut(const std::filesystem::path& path, const WavInfo& info, std::span<const uint8_t> bytes,
    int32_t fromMs, int32_t lengthMs)
{
    return write(path, BuildWavCut(info, bytes, fromMs, lengthMs), info);
}

bool snd_write_wav_trim(
    const std::filesystem::path& path, const WavInfo& info, std::span<const uint8_t> bytes, bool keepAfter)
{
    return write(path, BuildWavTrim(info, bytes, keepAfter), info);
}

} // namespace kv

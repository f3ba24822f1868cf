#include "views/row_editing/audio_mix.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>
#include <utility>

namespace kv {

namespace {

constexpr int64_t kChunk = 1 << 16; // samples summed at a time

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// A source as the mix reads it: its samples at kMixRate from `base` on,
// read from its file a chunk at a time.
struct Source {
    std::unique_ptr<WaveReader> reader;
    int64_t frames = 0; // sample frames of the file (all channels together)
    int64_t rate = 0;
    int channels = 0;
    bool eightBit = false;
    int64_t base = 0; // first mix sample
    int64_t length = 0; // mix samples it covers
    // The frames the current chunk takes, from blockFirst on.
    int64_t blockFirst = 0;
    std::vector<int32_t> block;

    int64_t FrameOf(int64_t mixIndex) const { return (mixIndex - base) * rate / kMixRate; }

    // Reads the frames of mix samples [first, last).
    bool Load(int64_t first, int64_t last)
    {
        blockFirst = FrameOf(first);
        const int64_t end = std::min(frames, FrameOf(last - 1) + 1);
        return reader->ReadFrames(
            uint64_t(blockFirst), size_t(std::max<int64_t>(end - blockFirst, 0)), block);
    }

    int64_t ValueAt(int64_t mixIndex) const
    {
        const int64_t at = (FrameOf(mixIndex) - blockFirst) * channels;
        if (at < 0 || at + channels > int64_t(block.size()))
            return 0;
        auto sample = [&](int c) -> int64_t {
            const int32_t full = block[size_t(at + c)];
            return eightBit ? To8Bit(full) : To16Bit(full);
        };
        if (channels == 1)
            return sample(0);
        return (sample(0) + sample(1)) / 2; // truncated toward zero
    }
};

std::vector<Source> Sources(const std::vector<MixInput>& inputs, bool open)
{
    std::vector<Source> sources;
    if (inputs.empty())
        return sources;
    int64_t start = inputs.front().startMs;
    for (const MixInput& in : inputs)
        start = std::min(start, in.startMs);
    for (const MixInput& in : inputs) {
        // Only mono and stereo sounds add to the mix.
        if (in.format.samplesPerSec <= 0 || (in.format.channels != 1 && in.format.channels != 2))
            continue;
        Source s;
        s.channels = in.format.channels;
        s.eightBit = in.format.bitsPerSample == 8 && !in.format.isFloat;
        s.frames = int64_t(std::min<uint64_t>(in.frames, uint64_t(INT32_MAX)));
        s.rate = in.format.samplesPerSec;
        s.base = (in.startMs - start) * kMixRate / 1000;
        s.length = s.frames * kMixRate / s.rate;
        if (open)
            s.reader = std::make_unique<WaveReader>(in.file);
        sources.push_back(std::move(s));
    }
    return sources;
}

// The sums of mix samples [from, from + sums.size()); false, with the
// reason in error, when a sound cannot be read.
bool SumChunk(std::vector<Source>& sources, int64_t from, std::vector<int64_t>& sums, std::string* error)
{
    std::fill(sums.begin(), sums.end(), 0);
    for (Source& s : sources) {
        const int64_t first = std::max(from, s.base);
        const int64_t last = std::min(from + int64_t(sums.size()), s.base + s.length);
        if (first >= last)
            continue;
        if (!s.Load(first, last)) {
            SetError(error, s.reader->error());
            return false;
        }
        for (int64_t i = first; i < last; ++i)
            sums[size_t(i - from)] += s.ValueAt(i);
    }
    return true;
}

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<uint8_t> Header(int64_t length)
{
    std::vector<uint8_t> h;
    const uint32_t dataBytes = uint32_t(2 * length);
    h.insert(h.end(), { 'R', 'I', 'F', 'F' });
    Put32(h, dataBytes + 36);
    h.insert(h.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    Put32(h, 16);
    Put16(h, 1); // PCM
    Put16(h, 1); // mono
    Put32(h, kMixRate);
    Put32(h, kMixRate * 2);
    Put16(h, 2);
    Put16(h, 16);
    h.insert(h.end(), { 'd', 'a', 't', 'a' });
    Put32(h, dataBytes);
    return h;
}

} // namespace

std::optional<MixInput> MixInputOf(
    const WaveReader& reader, const std::filesystem::path& file, int64_t startMs)
{
    if (!reader.ok())
        return std::nullopt;
    MixInput input;
    input.startMs = startMs;
    input.file = file;
    input.format = reader.format();
    input.frames = reader.Frames();
    return input;
}

std::optional<std::string> FreeMixName(const std::filesystem::path& folder)
{
    for (int n = 0; n <= 998; ++n) {
        const std::string name = "mix" + std::to_string(n) + ".wav";
        std::error_code ec;
        if (!std::filesystem::exists(folder / name, ec) && !ec)
            return name;
    }
    return std::nullopt;
}

int64_t MixLength(const std::vector<MixInput>& inputs)
{
    int64_t length = 0;
    for (const Source& s : Sources(inputs, false))
        length = std::max(length, s.base + s.length);
    return length;
}

bool WriteMix(const std::filesystem::path& file, const std::vector<MixInput>& inputs, std::string* error,
    const MixProgress& progress)
{
    std::vector<Source> sources = Sources(inputs, true);
    if (sources.empty()) {
        SetError(error, "No mono or stereo sound to mix");
        return false;
    }
    int64_t length = 0;
    for (const Source& s : sources)
        length = std::max(length, s.base + s.length);
    if (2 * length + 36 > int64_t(UINT32_MAX)) {
        SetError(error, "The mix would be too long for a WAVE file");
        return false;
    }

    // Both passes count: the chunks of the peak, then those of the file.
    const int64_t chunks = (length + kChunk - 1) / kChunk;
    int64_t done = 0;
    auto goesOn = [&] { return !progress || progress(done++, 2 * chunks); };

    // First pass: the loudest sum.
    std::vector<int64_t> sums(size_t(std::min(length, kChunk)));
    int64_t peak = 0;
    for (int64_t from = 0; from < length; from += kChunk) {
        if (!goesOn()) {
            SetError(error, "");
            return false;
        }
        sums.resize(size_t(std::min(kChunk, length - from)));
        if (!SumChunk(sources, from, sums, error))
            return false;
        for (int64_t v : sums)
            peak = std::max(peak, v < 0 ? -v : v);
    }

    // Second pass: the scaled samples, into a new file of its own beside the
    // final name (never one that is there already, nor through a link).
    AtomicFile out(file);
    out.write(Header(length));
    std::vector<uint8_t> bytes;
    for (int64_t from = 0; from < length && !out.failed(); from += kChunk) {
        if (!goesOn()) {
            SetError(error, "");
            return false; // the unfinished file goes with `out`
        }
        sums.resize(size_t(std::min(kChunk, length - from)));
        if (!SumChunk(sources, from, sums, error))
            return false; // the unfinished file goes with `out`
        bytes.clear();
        for (int64_t v : sums) {
            const int64_t scaled = peak ? int64_t(std::trunc(double(v) * kMixPeak / double(peak))) : 0;
            Put16(bytes, uint16_t(int16_t(scaled)));
        }
        out.write(bytes);
    }
    if (const FileResult result = out.commit(); !result.ok) {
        SetError(error, result.error);
        return false;
    }
    return true;
}

} // namespace kv

#include "views/row_editing/audio_mix.h"

#include "core/sound/channel_mixdown.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>
#include <utility>

namespace kv {

namespace {

constexpr int64_t kChunk = 1 << 16; // samples summed at a time
constexpr int64_t kBlockValues = 1 << 16; // samples of a sound read at a time

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// A source as the mix reads it: its samples at kMixRate from `base` on,
// each mix sample the frame at or before its time, its channels mixed down
// to one. The frames are read a bounded block at a time whatever rate the
// file claims: a fast sound gives the mix only some of its frames, which
// are then read one at a time rather than everything between them.
struct Source {
    std::unique_ptr<WaveReader> reader;
    int64_t frames = 0; // sample frames of the file (all channels together)
    int64_t rate = 0;
    int channels = 0;
    int64_t frameBytes = 0;
    std::filesystem::path file;
    int64_t base = 0; // first mix sample
    int64_t length = 0; // mix samples it covers
    // Frames [blockFirst, blockFirst + mono.size()) of the file, mixed down.
    int64_t blockFirst = 0;
    std::vector<int32_t> block;
    std::vector<int32_t> mono;

    // floor((mixIndex - base) × rate / kMixRate), without overflow at any
    // rate a header may give.
    int64_t FrameOf(int64_t mixIndex) const
    {
        const int64_t d = mixIndex - base;
        return d / kMixRate * rate + d % kMixRate * rate / kMixRate;
    }

    // The mix's value at mix sample i (base <= i < base + length); false,
    // with the reason in error, when the read fails.
    bool ValueAt(int64_t mixIndex, int64_t& value, std::string* error)
    {
        const int64_t frame = FrameOf(mixIndex);
        if (frame < blockFirst || frame >= blockFirst + int64_t(mono.size())) {
            // A block of frames from here on, or only this one when the
            // next sample's frame lies too far on to read what lies between.
            const int64_t step = rate / kMixRate + 1;
            const int64_t count = step > 64 ? 1 : std::max<int64_t>(1, kBlockValues / channels);
            if (!reader->ReadFrames(uint64_t(frame), size_t(count), block)) {
                const std::string& why = reader->error().empty() ? reader->unreadable() : reader->error();
                SetError(error, "The sound " + file.filename().string() + " could not be read: " + why);
                return false;
            }
            blockFirst = frame;
            MixDownChannels(block, channels, 1, mono);
        }
        const int64_t at = frame - blockFirst;
        value = at < int64_t(mono.size()) ? To16Bit(mono[size_t(at)]) : 0;
        return true;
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
        if (in.format.samplesPerSec <= 0 || in.format.channels <= 0)
            continue;
        Source s;
        s.channels = in.format.channels;
        s.frameBytes = in.format.BytesPerFrame();
        s.frames = int64_t(std::min<uint64_t>(in.frames, uint64_t(INT32_MAX)));
        s.rate = in.format.samplesPerSec;
        s.file = in.file;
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
        for (int64_t i = first; i < last; ++i) {
            int64_t value = 0;
            if (!s.ValueAt(i, value, error))
                return false;
            sums[size_t(i - from)] += value;
        }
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
    if (!reader.ok() || reader.format().channels <= 0 || reader.format().samplesPerSec <= 0)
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
        SetError(error, "No sound to mix");
        return false;
    }
    int64_t length = 0;
    for (const Source& s : sources) {
        length = std::max(length, s.base + s.length);
        const int64_t share = 2 * s.length;
        if (share > kMixGrowthFloor && share > kMixGrowthLimit * s.frames * s.frameBytes) {
            SetError(error,
                "The mix would be a file of " + std::to_string(share >> 20) + " MB made of the "
                    + std::to_string((s.frames * s.frameBytes + 1023) >> 10) + " kB of "
                    + s.file.filename().string() + " (" + std::to_string(s.rate)
                    + " Hz): its header may give a wrong sample rate. Nothing was mixed.");
            return false;
        }
    }
    if (2 * length + 36 > int64_t(UINT32_MAX)) {
        SetError(error, "The mix would be too long for a WAVE file. Nothing was mixed.");
        return false;
    }

    // Both passes count: the chunks of the peak, then those of the file.
    const int64_t chunks = (length + kChunk - 1) / kChunk;
    int64_t done = 0;
    auto goesOn = [&] { return !progress || progress(done++, 2 * chunks); };

    // First pass: the loudest sum.
    std::vector<int64_t> sums(size_t(std::min(length, kChunk)));
    int64_t peak = 0;
    bool clips = false;
    for (int64_t from = 0; from < length; from += kChunk) {
        if (!goesOn()) {
            SetError(error, "");
            return false;
        }
        sums.resize(size_t(std::min(kChunk, length - from)));
        if (!SumChunk(sources, from, sums, error))
            return false;
        for (int64_t v : sums) {
            peak = std::max(peak, v < 0 ? -v : v);
            clips = clips || v > INT16_MAX || v < INT16_MIN;
        }
    }

    // Second pass: the samples, scaled only when their sum would clip, into a new file of its own beside the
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
            const int64_t scaled = clips ? int64_t(std::trunc(double(v) * kMixPeak / double(peak))) : v;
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

/*
 * Reads a WAVE file's format, loop and sample position through FindRiffChunk, and later hands out
 * the sample bytes. snd_get_wav_info fills its result in stages and returns early at the first
 * stage that fails, so rate and channels may be set while dataOffset is still 0. WavSampleBytes
 * finds no data chunk behind such a result and returns an empty span.
 */
#include "core/sound/wav_chunks.h"

#include "core/sound/riff_chunks.h"
#include "core/util/msglog.h"

#include <cstddef>

namespace kv {

namespace {

constexpr size_t kRiffHeaderBytes = 12; // "RIFF", size, "WAVE"

// The first cue point's sample offset sits 32 bytes from the "cue " id; a
// "mark" label ("LIST" … "adtl" "ltxt" …) has its purpose 28 bytes and its
// sample length 24 bytes from the "LIST" id.
constexpr size_t kCueSampleOffset = 32;
constexpr size_t kLabelLength = 24;
constexpr size_t kLabelPurpose = 28;

// Offsets here count from the chunk's id, while dataBytes starts after the 8-byte header. Four
// bytes at offset 32 thus need 28 bytes of data.
bool chunkHolds(const RiffChunk& chunk, size_t fromId, size_t bytes)
{
    return chunk.dataBytes + 8 >= fromId + bytes;
}

} // namespace

WavInfo snd_get_wav_info(const char* name, std::span<const uint8_t> bytes)
{
    WavInfo info;
    auto riff = FindRiffChunk(bytes, 0, "RIFF");
    if (!riff || !HasFourCC(bytes, riff->dataOffset, "WAVE")) {
        msglog_add("Missing RIFF/WAVE chunks\n");
        return info;
    }
    // The RIFF chunk encloses the others, so the walk restarts just inside it; its nextOffset
    // would lead past them all.
    size_t first = riff->idOffset + kRiffHeaderBytes;

    auto fmt = FindRiffChunk(bytes, first, "fmt ");
    if (!fmt || fmt->dataBytes < 16) {
        msglog_add("Missing fmt chunk\n");
        return info;
    }
    if (ReadLe16(bytes, fmt->dataOffset) != 1) {
        msglog_add("Microsoft PCM format only\n");
        return info;
    }
    info.channels = ReadLe16(bytes, fmt->dataOffset + 2);
    // The mask clears the top bit, so the rate is never negative as a signed number.
    info.samplesPerSec = int32_t(ReadLe32(bytes, fmt->dataOffset + 4) & 0x7FFFFFFF);
    info.bytesPerSample = ReadLe16(bytes, fmt->dataOffset + 14) / 8;

    auto cue = FindRiffChunk(bytes, first, "cue ");
    if (cue && chunkHolds(*cue, kCueSampleOffset, 4)) {
        info.loopStart = int32_t(ReadLe32(bytes, cue->idOffset + kCueSampleOffset));
        // The search starts after the cue chunk, so a LIST placed before it is not considered.
        auto list = FindRiffChunk(bytes, cue->nextOffset, "LIST");
        if (list && chunkHolds(*list, kLabelPurpose, 4)
            && HasFourCC(bytes, list->idOffset + kLabelPurpose, "mark"))
            info.frameCount
                = int32_t(uint32_t(info.loopStart) + ReadLe32(bytes, list->idOffset + kLabelLength));
    } else {
        info.loopStart = -1;
    }

    auto data = FindRiffChunk(bytes, first, "data");
    if (!data) {
        msglog_add("Missing data chunk\n");
        return info;
    }
    // Fewer than 8 bits per sample came out as 0 above, which would make the next line divide by
    // zero.
    if (info.bytesPerSample == 0)
        info.bytesPerSample = 1;
    size_t samples = data->dataBytes / size_t(info.bytesPerSample);
    int32_t inData = samples > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(samples);
    // Still 0 means that no label set a count, so the whole data chunk counts. A label's count
    // beyond the data is logged but kept.
    if (info.frameCount == 0)
        info.frameCount = inData;
    else if (info.frameCount > inData)
        msglog_add("Sound %s has a bad loop length", name ? name : "");
    info.dataOffset = int32_t(data->dataOffset);
    return info;
}

bool WavFormatFitsMovie(int channels, int samplesPerSec)
{
    return channels >= 1 && channels <= 2 && samplesPerSec >= 1000 && samplesPerSec <= 200000;
}

std::span<const uint8_t> WavSampleBytes(const WavInfo& info, std::span<const uint8_t> bytes)
{
    // An offset below 8 leaves no room for the chunk header. This check comes first because the id
    // and the size are read 8 and 4 bytes before the offset.
    if (info.dataOffset < 8 || size_t(info.dataOffset) > bytes.size()
        || !HasFourCC(bytes, size_t(info.dataOffset) - 8, "data"))
        return {};
    size_t offset = size_t(info.dataOffset);
    size_t declared = ReadLe32(bytes, offset - 4);
    size_t present = bytes.size() - offset;
    return bytes.subspan(offset, declared < present ? declared : present);
}

} // namespace kv

/*
 * Walks the chunk headers of a WAVE file, then serves its samples on request. The WaveReader
 * constructor does all the describing work: it checks the header, lists the chunks, parses the
 * format and works out the frame count and the place of the samples. ReadFrames then reads plain
 * samples directly and hands formats stored in blocks to ReadBlockFrames. A file that cannot be
 * read sets the status, while one whose samples have an unsupported form keeps the status Read and
 * gets a reason in m_unreadable; ok() needs both to be good. Both read paths share m_raw as
 * scratch space, so its contents last only until the next read.
 */
#include "core/sound/wave_reader.h"

#include "core/sound/riff_chunks.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

// A WAVE file has a handful of chunks; the walk stops long before a file of
// tiny chunks could keep it busy.
constexpr int kMaxWaveChunks = 4096;
// A format chunk is 16 to 40 bytes; more is read of none.
constexpr size_t kMaxFormatBytes = 64;
// The first cue point's sample offset sits 32 bytes from the "cue " id; a
// "mark" label ("LIST" … "adtl" "ltxt" …) has its purpose 28 bytes and its
// sample length 24 bytes from the "LIST" id.
constexpr uint64_t kCueSampleAt = 32;
constexpr uint64_t kLabelLengthAt = 24;
constexpr uint64_t kLabelPurposeAt = 28;

bool IsRiffChunkId(const uint8_t* id)
{
    return std::all_of(id, id + 4, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

// The result points into the vector, so it holds only while the vector is unchanged. A start index
// past the end finds nothing.
const WaveChunkHeader* FirstChunk(const std::vector<WaveChunkHeader>& chunks, size_t from, const char* id)
{
    for (size_t i = from; i < chunks.size(); ++i)
        if (chunks[i].Is(id))
            return &chunks[i];
    return nullptr;
}

// Offsets here count from the chunk's id, so its 8 header bytes are added to the data size. A "cue
// " chunk with 28 data bytes just holds the 4 bytes at offset 32: 28 + 8 = 32 + 4.
bool ChunkHolds(const WaveChunkHeader& chunk, uint64_t fromId, uint64_t bytes)
{
    return chunk.dataBytes + 8 >= fromId + bytes;
}

} // namespace

bool WaveChunkHeader::Is(const char* four) const
{
    return std::memcmp(id, four, 4) == 0;
}

bool WalkWaveChunks(RegularFile& in, std::vector<WaveChunkHeader>& chunks)
{
    chunks.clear();
    const uint64_t size = in.size();
    uint64_t at = kWaveRiffHeaderBytes;
    // Each step moves on by at least the 8 header bytes, so the walk ends even with chunks of size
    // 0. Reaching the chunk limit is no error: the chunks found so far are kept.
    for (int n = 0; n < kMaxWaveChunks && at + 8 <= size; ++n) {
        std::array<uint8_t, 8> header {};
        if (in.readAt(at, header) != int64_t(header.size()))
            return false;
        if (!IsRiffChunkId(header.data()))
            break; // not a chunk: padding or what another program appended
        WaveChunkHeader chunk;
        std::memcpy(chunk.id, header.data(), 4);
        chunk.offset = at;
        chunk.declared = ReadLe32(header, 4);
        // The loop condition keeps at + 8 within the file, so this subtraction cannot wrap.
        chunk.dataBytes = std::min<uint64_t>(chunk.declared, size - (at + 8));
        // Chunks start at even distances, so an odd size is followed by a pad byte that the size
        // leaves out: a chunk at 12 that declares 5 bytes has its next one at 12 + 8 + 5 + 1 = 26.
        chunk.next = at + 8 + chunk.declared + (chunk.declared & 1);
        chunks.push_back(chunk);
        // The chunk is already in the list, so its end still counts in WaveChunksEnd and its data,
        // clamped to the file, can still be used.
        if (chunk.declared >= 0x80000000u)
            break;
        at = chunk.next;
    }
    return true;
}

uint64_t WaveChunksEnd(const std::vector<WaveChunkHeader>& chunks, uint64_t fileSize)
{
    uint64_t end = kWaveRiffHeaderBytes;
    for (const WaveChunkHeader& c : chunks)
        end = std::max(end, std::min(c.next, fileSize));
    return end;
}

WaveReader::WaveReader(const std::filesystem::path& path)
    : m_path(path)
    , m_file(path)
{
    if (!m_file.isOpen()) {
        const int e = m_file.error();
        const WaveFileStatus status = WaveOpenStatus(e);
        Fail(status, status == WaveFileStatus::Refused ? "not a regular file" : std::strerror(e));
        return;
    }
    std::array<uint8_t, kWaveRiffHeaderBytes> riff {};
    const int64_t got = m_file.readAt(0, riff);
    if (got < 0) {
        Fail(WaveFileStatus::Unreadable, std::strerror(m_file.error()));
        return;
    }
    if (got != int64_t(riff.size()) || !HasFourCC(riff, 0, "RIFF") || !HasFourCC(riff, 8, "WAVE")) {
        Fail(WaveFileStatus::NotWave, "no RIFF/WAVE header");
        return;
    }
    std::vector<WaveChunkHeader> chunks;
    if (!WalkWaveChunks(m_file, chunks)) {
        Fail(WaveFileStatus::Unreadable, std::strerror(m_file.error()));
        return;
    }
    if (WaveChunksEnd(chunks, m_file.size()) > kMaxWaveFileBytes) {
        Fail(WaveFileStatus::Refused, "its chunks announce more than a WAVE file can hold");
        return;
    }
    // From here on a missing or unsupported format or data chunk is no failure of the file: the
    // status stays Read and m_unreadable says why there are no samples.
    m_status = WaveFileStatus::Read;

    auto read32 = [&](uint64_t at) {
        std::array<uint8_t, 4> b {};
        return m_file.readAt(at, b) == 4 ? ReadLe32(b, 0) : 0u;
    };
    const WaveChunkHeader* fmt = FirstChunk(chunks, 0, "fmt ");
    if (!fmt) {
        m_unreadable = "it has no sample format";
        return;
    }
    std::vector<uint8_t> fmtData(size_t(std::min<uint64_t>(fmt->dataBytes, kMaxFormatBytes)));
    if (m_file.readAt(fmt->offset + 8, fmtData) != int64_t(fmtData.size())) {
        Fail(WaveFileStatus::Unreadable, std::strerror(m_file.error()));
        return;
    }
    m_format = ParseWaveFormat(fmtData, m_unreadable);
    m_info.channels = m_format.channels;
    m_info.samplesPerSec = m_format.samplesPerSec;
    // At least 1, because the data size is divided by it below, also for formats that were found
    // unreadable.
    m_info.bytesPerSample = std::max(1, m_format.BytesPerSample());

    if (const WaveChunkHeader* cue = FirstChunk(chunks, 0, "cue ");
        cue && ChunkHolds(*cue, kCueSampleAt, 4)) {
        m_info.loopStart = int32_t(read32(cue->offset + kCueSampleAt));
        // The label is looked for after the cue chunk only; a "LIST" before it is passed over.
        const WaveChunkHeader* list = FirstChunk(chunks, size_t(cue - chunks.data()) + 1, "LIST");
        if (list && ChunkHolds(*list, kLabelPurposeAt, 4)) {
            std::array<uint8_t, 4> purpose {};
            // A mark makes the frame count the end of the loop, not the length of the data: a loop
            // start of 1000 and a label length of 500 give 1500. The sum is unsigned so that large
            // values wrap instead of overflowing a signed number.
            if (m_file.readAt(list->offset + kLabelPurposeAt, purpose) == 4 && HasFourCC(purpose, 0, "mark"))
                m_info.frameCount
                    = int32_t(uint32_t(m_info.loopStart) + read32(list->offset + kLabelLengthAt));
        }
    }

    const WaveChunkHeader* data = FirstChunk(chunks, 0, "data");
    if (!data) {
        // A reason found while parsing the format is kept, as it says more than the missing data.
        if (m_unreadable.empty())
            m_unreadable = "it has no sample data";
        return;
    }
    if (m_unreadable.empty())
        m_frames = m_format.FramesIn(data->dataBytes);
    // Samples in blocks pad the last block: the "fact" chunk counts the true ones.
    if (const WaveChunkHeader* fact = FirstChunk(chunks, 0, "fact");
        fact && m_format.InBlocks() && ChunkHolds(*fact, 8, 4))
        m_frames = std::min<uint64_t>(m_frames, read32(fact->offset + 8));
    // Counted in samples of every channel, as for PCM.
    const uint64_t samples = m_format.InBlocks() ? m_frames * uint64_t(m_format.channels)
                                                 : data->dataBytes / uint64_t(m_info.bytesPerSample);
    const int32_t inData = samples > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(samples);
    // A count set by a mark label stands; the data's own size is used when there is none.
    if (m_info.frameCount == 0)
        m_info.frameCount = inData;
    m_info.dataOffset = int32_t(data->offset + 8);
    m_dataOffset = data->offset + 8;
    m_dataBytes = data->dataBytes;
}

// Also called after a successful opening, when a later read fails. The status is then no longer
// Read, so ok() is false and further ReadFrames calls return false without touching the file.
void WaveReader::Fail(WaveFileStatus status, const std::string& why)
{
    m_status = status;
    m_error = ShownName(m_path.string()) + ": " + why;
    m_frames = 0;
}

// The frame count runs over all channels, hence the division by both: 88200 at 44100 Hz in stereo
// is 1000 ms. ok() rules out a zero divisor, since ParseWaveFormat gives a reason for zero
// channels or a rate out of range.
int32_t WaveReader::DurationMs() const
{
    if (!ok())
        return 0;
    const double ms = double(m_info.frameCount) / (double(m_info.channels) * m_info.samplesPerSec) * 1000.0;
    return int32_t(std::min(std::trunc(ms), double(INT32_MAX)));
}

bool WaveReader::ReadFrames(uint64_t first, size_t count, std::vector<int32_t>& out)
{
    out.clear();
    // Asking past the end is a success with no frames; a reader that is not ok returns false here.
    if (!ok() || first >= m_frames)
        return ok();
    if (m_format.InBlocks())
        return ReadBlockFrames(first, count, out);
    const size_t frameBytes = size_t(m_format.BytesPerFrame());
    const size_t n = size_t(std::min<uint64_t>(count, m_frames - first));
    m_raw.resize(n * frameBytes);
    const int64_t got = m_file.readAt(m_dataOffset + first * frameBytes, m_raw);
    if (got < 0) {
        Fail(WaveFileStatus::Unreadable, std::strerror(m_file.error()));
        return false;
    }
    m_bytesRead += uint64_t(got);
    // A file cut short meanwhile gives what it still holds.
    const size_t whole = size_t(got) / frameBytes;
    out.resize(whole * size_t(m_format.channels));
    DecodeWaveSamples(m_format, std::span(m_raw).first(whole * frameBytes), out);
    return true;
}

// Needs first < m_frames, which ReadFrames has checked. A block can only be decoded from its
// start, so the whole block is read and the frames before the wanted one are dropped. With 505
// frames per block, frame 600 lies in block 1 with 95 to skip, leaving at most 410 to take from
// it.
bool WaveReader::ReadBlockFrames(uint64_t first, size_t count, std::vector<int32_t>& out)
{
    const size_t channels = size_t(m_format.channels);
    const uint64_t perBlock = uint64_t(m_format.framesPerBlock);
    const uint64_t blockBytes = uint64_t(m_format.blockAlign);
    const uint64_t wanted = std::min<uint64_t>(count, m_frames - first);
    std::vector<int32_t> decoded(size_t(perBlock) * channels);
    for (uint64_t at = first; at < first + wanted;) {
        const uint64_t block = at / perBlock;
        const uint64_t from = block * blockBytes;
        // The last block may be shorter than the others, so the read stops at the end of the data
        // chunk and takes in nothing of the next chunk.
        m_raw.resize(size_t(std::min(blockBytes, m_dataBytes - from)));
        const int64_t got = m_file.readAt(m_dataOffset + from, m_raw);
        if (got < 0) {
            Fail(WaveFileStatus::Unreadable, std::strerror(m_file.error()));
            return false;
        }
        // Counts what was fetched, so a block split between two calls is counted twice.
        m_bytesRead += uint64_t(got);
        const size_t frames = DecodeImaAdpcmBlock(m_format, std::span(m_raw).first(size_t(got)), decoded);
        const uint64_t skip = at - block * perBlock;
        if (frames <= skip)
            break; // the file was cut short meanwhile
        const uint64_t take = std::min<uint64_t>(frames - skip, first + wanted - at);
        out.insert(out.end(), decoded.begin() + std::ptrdiff_t(skip * channels),
            decoded.begin() + std::ptrdiff_t((skip + take) * channels));
        at += take;
    }
    return true;
}

} // namespace kv

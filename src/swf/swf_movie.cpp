/*
 * Collects a movie's tags and writes them as one uncompressed SWF file. Write checks the limits,
 * splits a long movie into clips, reserves the header, writes the tags and the End tag, and only
 * then fills in the header, because the file length and the final frame count are known late. The
 * split replaces the tag list and the frame count, so after Write both describe the split movie.
 */
#include "swf/swf_movie.h"

#include "platform/atomic_file.h"
#include "platform/shown_name.h"
#include "swf/swf_error.h"
#include "swf/swf_rect.h"
#include "swf/swf_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace kv {

SWFMovie::SWFMovie() = default;
SWFMovie::~SWFMovie() = default;

void SWFMovie::AddTag(std::unique_ptr<FObj> tag)
{
    if (tag->IsShowFrame())
        ++m_frameCount;
    // The raw pointer must be taken before the move below empties tag. The two lists are separate
    // because the split reorders and repeats pointers while ownership stays single.
    m_tags.push_back(tag.get());
    m_owned.push_back(std::move(tag));
}

void SWFMovie::SetSplit(uint8_t mode, uint32_t offset)
{
    m_splitMode = mode;
    m_splitOffset = offset;
}

static SWFRect frameRect(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        throw SWFError("the movie's size is negative");
    return SWFRect(0, 0, width, height);
}

void SWFMovie::CheckWritable(uint64_t frameCount, int32_t width, int32_t height, uint32_t rate)
{
    // At the limit of 2621439 frames, dividing by 40 gives clips of 65535 frames with 39 left
    // over; one frame more would give 65536, which no longer fits 16 bits.
    if (frameCount > kMaxFrameCount)
        throw SWFError("a movie of " + std::to_string(frameCount) + " frames is too long: at most "
            + std::to_string(kMaxFrameCount) + " frames can be written");
    if (rate < 1 || rate > 255)
        throw SWFError("frame rate " + std::to_string(rate) + " is outside 1..255");
    // Called only for its exception on a negative size; the rectangle is discarded.
    frameRect(width, height);
}

size_t SWFMovie::HeaderSize(int32_t width, int32_t height)
{
    const int bits = frameRect(width, height).FieldBits();
    // The RECT is a 5-bit width and four fields, rounded up to whole bytes. With 15-bit fields
    // that is 65 bits, so 9 bytes, and the header takes 8 + 9 + 4 = 21.
    return 8 + (5 + 4 * size_t(bits) + 7) / 8 + 4;
}

void SWFMovie::Write(SWFStream& out, int32_t width, int32_t height, uint32_t rate)
{
    CheckWritable(m_frameCount, width, height, rate);
    if (!out.IsAligned())
        throw SWFError("movie written into a stream inside a bit field");
    if (m_splitMode != 0)
        SplitVideoIntoClips();
    else
        SplitIntoClips();
    // Tested after the split, which has recounted the main timeline's frames by now; the header
    // stores this count in 16 bits.
    if (m_frameCount > 0xFFFF)
        throw SWFError("a movie of " + std::to_string(m_frameCount)
            + " frames without a placed video stream cannot be split into clips");

    const size_t headerAt = out.Bytes().size();
    const uint64_t sizeBefore = out.Size();
    const size_t headerSize = HeaderSize(width, height);
    for (size_t i = 0; i < headerSize; ++i)
        out.WriteByte(0);
    WriteTags(out);
    WriteEnd(out);
    const uint64_t fileLength = out.Size() - sizeBefore;
    if (fileLength > 0xFFFFFFFFu)
        throw SWFError("the movie is larger than 4 GiB");
    WriteHeader(out, headerAt, fileLength, width, height, rate);
    ResetCharacterIds();
}

void SWFMovie::WriteTags(SWFStream& stream) const
{
    for (const FObj* tag : m_tags)
        tag->Write(stream);
}

void SWFMovie::WriteEnd(SWFStream& stream)
{
    stream.WriteTag(0, 0, nullptr);
}

void SWFMovie::WriteHeader(
    SWFStream& out, size_t offset, uint64_t fileLength, int32_t width, int32_t height, uint32_t rate) const
{
    SWFStream header;
    header.WriteByte('F');
    header.WriteByte('W');
    header.WriteByte('S');
    header.WriteByte(version);
    header.WriteDWord(uint32_t(fileLength));
    frameRect(width, height).Write(header);
    // The rate is 8.8 fixed point, low byte first: a zero fraction, then the whole frames.
    header.WriteByte(0);
    header.WriteByte(rate);
    header.WriteWord(m_frameCount);
    out.Overwrite(offset, header.Bytes());
}

FileResult SWFMovie::WriteFile(
    const std::filesystem::path& path, int32_t width, int32_t height, uint32_t rate)
{
    SWFStream out;
    Write(out, width, height, rate);
    AtomicFile file(path);
    if (file.failed())
        return file.result();
    if (!out.WriteToFile(file.stream())) {
        // A failed write may leave errno at 0, so EIO stands in to keep the message meaningful.
        const int error = errno ? errno : EIO;
        return FileResult::failure("Cannot write " + ShownName(path.string()) + ": " + std::strerror(error));
    }
    return file.commit();
}

} // namespace kv

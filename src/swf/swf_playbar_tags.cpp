/*
 * Looks up play bar styles in a fixed table, checks a bar file's bytes and cuts out the tag
 * records that get pasted into a movie. Lookups go through Entry, so an unknown style gives 0, an
 * empty name or no body. LoadPlaybarBody reads the file and leaves the checks to ReadPlaybarBody;
 * the bytes that pass are what FCommand is built to hold and write back unchanged. FNull3ShowFrame
 * writes nothing but reports itself as a ShowFrame, so frames already inside pasted bytes can be
 * counted.
 */
#include "swf/swf_playbar_tags.h"

#include "platform/atomic_file.h"
#include "swf/swf_playbar_frames.h"
#include "swf/swf_stream.h"

#include <array>

namespace kv {

namespace {

struct PlaybarEntry {
    int height;
    int bodyStart;
    int bodyEnd; // -1: the file's length less 4
    int firstFreeDepth; // -1: kPlaybarFirstFreeDepth
    const char* file;
};

constexpr std::array<PlaybarEntry, 3> kPlaybars { {
    { 32, 26, -1, -1, "playbar1.swf" },
    { 32, 26, -1, -1, "playbar2.swf" },
    { 30, 26, -1, -1, "playbar3.swf" },
} };

const PlaybarEntry* Entry(int style)
{
    // Styles count from 1: style 1 is kPlaybars[0], while 0 and 4 give nullptr.
    return style >= 1 && style <= int(kPlaybars.size()) ? &kPlaybars[size_t(style - 1)] : nullptr;
}

// Low byte first. Reads b[at + 1] unchecked, so the caller must first make sure that two bytes
// remain.
uint32_t Le16(std::span<const uint8_t> b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

// Walks the tag records of bytes [from, to). Returns the number of
// ShowFrames, or -1 when a record runs past `to`, or is an End.
int CountShowFrames(std::span<const uint8_t> b, size_t from, size_t to)
{
    int frames = 0;
    size_t at = from;
    while (at < to) {
        if (to - at < 2)
            return -1;
        const uint32_t head = Le16(b, at);
        // The upper ten bits are the tag code and the low six the length; a length of 0x3F means
        // that a 32-bit length follows. Bytes 40 00 give 0x0040: code 1, length 0, a ShowFrame.
        const uint32_t code = head >> 6;
        uint64_t length = head & 0x3F;
        at += 2;
        if (length == 0x3F) {
            if (to - at < 4)
                return -1;
            length = Le16(b, at) | uint64_t(Le16(b, at + 2)) << 16;
            at += 4;
        }
        // Comparing with the bytes that remain, rather than adding to `at` first, keeps a huge
        // length from wrapping past the check.
        if (code == 0 || length > to - at)
            return -1;
        if (code == 1)
            ++frames;
        at += size_t(length);
    }
    return frames;
}

} // namespace

int GetPlaybarCount()
{
    return int(kPlaybars.size());
}

int GetPlaybarHeight(int style)
{
    const PlaybarEntry* e = Entry(style);
    return e ? e->height : 0;
}

std::string GetPlaybarFileName(int style)
{
    const PlaybarEntry* e = Entry(style);
    return e ? e->file : "";
}

int GetPlaybarBodyStart(int style)
{
    const PlaybarEntry* e = Entry(style);
    return e ? e->bodyStart : 0;
}

int GetPlaybarBodyEnd(int style)
{
    const PlaybarEntry* e = Entry(style);
    return e ? e->bodyEnd : 0;
}

int GetPlaybarFirstFreeId(int style)
{
    const PlaybarEntry* e = Entry(style);
    if (!e)
        return 0;
    return e->firstFreeDepth == -1 ? kPlaybarFirstFreeDepth : e->firstFreeDepth;
}

std::optional<std::vector<uint8_t>> ReadPlaybarBody(std::span<const uint8_t> file, int style)
{
    const PlaybarEntry* e = Entry(style);
    // 13 bytes is the smallest header: 8 fixed bytes, a one-byte rectangle, and 4 for rate and
    // frame count. It also makes file[8] and size() - 4 valid below.
    if (!e || file.size() < 13 || file[0] != 'F' || file[1] != 'W' || file[2] != 'S')
        return std::nullopt;
    const size_t start = size_t(e->bodyStart);
    const int64_t endValue = e->bodyEnd == -1 ? int64_t(file.size()) - 4 : e->bodyEnd;
    // Four bytes must stay behind the body for the tail comparison. With a start of 26 and an end
    // of -1, the shortest file to pass here has 31 bytes.
    if (endValue <= int64_t(start) || size_t(endValue) > file.size() - 4)
        return std::nullopt;
    const size_t end = size_t(endValue);

    // The header (signature, version, length, frame rectangle, rate, frame
    // count) and the tags after it must fill the bytes before the body.
    const size_t rectBits = 5 + 4 * size_t(file[8] >> 3);
    // The top five bits of byte 8 give the width of the four rectangle fields. A width of 15 makes
    // 65 bits, rounded up to 9 bytes, so the header ends at 21 and a 5-byte tag fills the gap to
    // 26.
    const size_t headerEnd = 8 + (rectBits + 7) / 8 + 4;
    if (headerEnd > start || CountShowFrames(file, headerEnd, start) != 0)
        return std::nullopt;
    // The body: the bar's own frames; then the final ShowFrame and End.
    if (CountShowFrames(file, start, end) != int(kPlaybarOwnFrames))
        return std::nullopt;
    // A ShowFrame head (0x0040) and an End head (0x0000), both low byte first.
    static constexpr uint8_t kTail[4] = { 0x40, 0x00, 0x00, 0x00 };
    if (!std::equal(std::begin(kTail), std::end(kTail), file.begin() + ptrdiff_t(end)))
        return std::nullopt;
    return std::vector<uint8_t>(file.begin() + ptrdiff_t(start), file.begin() + ptrdiff_t(end));
}

std::optional<std::vector<uint8_t>> LoadPlaybarBody(const std::filesystem::path& folder, int style)
{
    if (!Entry(style))
        return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(folder / GetPlaybarFileName(style), bytes))
        return std::nullopt;
    return ReadPlaybarBody(bytes, style);
}

FCommand::FCommand(int width, int height, int style, std::vector<uint8_t> body)
    : m_width(width)
    , m_height(height)
    , m_style(style)
    , m_body(std::move(body))
{
    // The returned ids are dropped on purpose; the calls only move the shared counter past the
    // bar's range.
    for (uint32_t i = 0; i < kPlaybarReservedIds; ++i)
        NextCharacterId();
}

void FCommand::Write(SWFStream& stream) const
{
    for (uint8_t byte : m_body)
        stream.WriteByte(byte);
}

void FNull3ShowFrame::Write(SWFStream&) const { }

FFragment::FFragment(const uint8_t* data, uint32_t length)
    : m_data(data)
    , m_length(length)
{
}

void FFragment::Write(SWFStream& stream) const
{
    stream.AppendExternal(m_data, m_length);
}

} // namespace kv

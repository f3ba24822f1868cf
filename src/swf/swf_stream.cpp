/*
 * Packs bit fields into bytes and keeps large payloads as references placed between those bytes.
 * WriteBits underlies the byte, word and dword writers and hands each full byte to
 * CompletePending. Each external block remembers how many completed bytes precede it, and Append,
 * WriteToFile and ToBytes use that position to interleave bytes and blocks in order. Pending bits
 * are in none of these outputs, so flush before using them.
 */
#include "swf/swf_stream.h"

#include "swf/swf_error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kv {

SWFStream::SWFStream()
{
    m_bytes.reserve(1024);
}

SWFStream::~SWFStream() = default;

void SWFStream::CompletePending()
{
    m_bytes.push_back(m_pending);
    m_pending = 0;
    m_freeBits = 8;
}

void SWFStream::WriteBits(uint32_t value, int n)
{
    if (n <= 0)
        return;
    if (n > 32)
        throw SWFError("bit field wider than 32 bits");
    // Keep the low n bits; logical shifts only, so no sign bits leak out.
    uint64_t field = n == 32 ? value : (value & ((uint32_t(1) << n) - 1));
    // Each pass moves as many bits as the pending byte can take. On an empty stream, 5 in 3 bits
    // leaves 101 pending with 5 bits free; 0xFF in 8 bits then completes 10111111 and leaves 111
    // pending.
    while (n > 0) {
        const int take = std::min(n, m_freeBits);
        // The mask removes higher bits of field that earlier passes have already written.
        const uint32_t top = uint32_t(field >> (n - take)) & ((1u << take) - 1);
        m_pending |= uint8_t(top << (m_freeBits - take));
        m_freeBits -= take;
        n -= take;
        if (m_freeBits == 0)
            CompletePending();
    }
}

void SWFStream::FlushBits()
{
    if (m_freeBits != 8)
        CompletePending();
}

void SWFStream::WriteWord(uint32_t v)
{
    WriteByte(v);
    WriteByte(v >> 8);
}

void SWFStream::WriteDWord(uint32_t v)
{
    WriteByte(v);
    WriteByte(v >> 8);
    WriteByte(v >> 16);
    WriteByte(v >> 24);
}

void SWFStream::AppendExternal(const uint8_t* data, uint32_t length)
{
    // A block's position counts completed bytes, so it could not express a place after pending
    // bits.
    if (!IsAligned())
        throw SWFError("external block added inside a bit field");
    if (length == 0)
        return;
    m_blocks.push_back({ m_bytes.size(), data, length });
    m_externalBytes += length;
}

uint64_t SWFStream::Size() const
{
    return m_bytes.size() + m_externalBytes;
}

void SWFStream::Append(SWFStream& other)
{
    const std::vector<uint8_t>& src = other.m_bytes;
    // Bulk insertion works on a byte boundary; otherwise WriteByte shifts each byte into the
    // pending bits.
    auto copy = [&](size_t from, size_t to) {
        if (IsAligned()) {
            m_bytes.insert(m_bytes.end(), src.begin() + from, src.begin() + to);
        } else {
            for (size_t i = from; i < to; ++i)
                WriteByte(src[i]);
        }
    };
    size_t at = 0;
    for (const External& block : other.m_blocks) {
        // Bytes ahead of the block are copied first, so that AppendExternal records its position
        // in this stream: a block at 7 appended to a stream of 100 bytes lands at 107.
        copy(at, block.position);
        at = block.position;
        AppendExternal(block.data, block.length);
    }
    other.m_blocks.clear();
    other.m_externalBytes = 0;
    copy(at, src.size());
}

void SWFStream::WriteTag(uint16_t code, uint64_t length, SWFStream* body)
{
    // The header has 10 bits for the code, so kPseudoTagCode is refused here.
    if (code > 0x3FF)
        throw SWFError("tag code does not fit a record header");
    if (length > 0xFFFFFFFFu)
        throw SWFError("tag body longer than 4 GiB");
    // A length field of 63 marks the long header, so a 63-byte body needs it too. For code 14, 20
    // bytes give the word 916; 100 bytes give 959 followed by 100 in four bytes.
    if (length < 63) {
        WriteWord(uint32_t(code) * 64 + uint32_t(length));
    } else {
        WriteWord(uint32_t(code) * 64 + 63);
        WriteDWord(uint32_t(length));
    }
    if (body)
        Append(*body);
}

static bool writeAll(std::FILE* file, const uint8_t* data, size_t length)
{
    return length == 0 || std::fwrite(data, 1, length, file) == length;
}

bool SWFStream::WriteToFile(std::FILE* file)
{
    bool ok = true;
    size_t at = 0;
    for (const External& block : m_blocks) {
        // After a failure the remaining writes are skipped, yet the block list is still emptied
        // below.
        ok = ok && writeAll(file, m_bytes.data() + at, block.position - at);
        ok = ok && writeAll(file, block.data, block.length);
        at = block.position;
    }
    m_blocks.clear();
    m_externalBytes = 0;
    ok = ok && writeAll(file, m_bytes.data() + at, m_bytes.size() - at);
    // stdio may still buffer the data, so the caller must also check the result of flushing or
    // closing the file.
    return ok && !std::ferror(file);
}

void SWFStream::Overwrite(size_t offset, const std::vector<uint8_t>& bytes)
{
    // The first test guarantees that the subtraction in the second cannot wrap. Offsets count
    // completed bytes, leaving external blocks out.
    if (offset > m_bytes.size() || bytes.size() > m_bytes.size() - offset)
        throw SWFError("overwrite past the completed bytes");
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + offset);
}

std::vector<uint8_t> SWFStream::ToBytes() const
{
    std::vector<uint8_t> out;
    out.reserve(Size());
    size_t at = 0;
    for (const External& block : m_blocks) {
        out.insert(out.end(), m_bytes.begin() + at, m_bytes.begin() + block.position);
        out.insert(out.end(), block.data, block.data + block.length);
        at = block.position;
    }
    out.insert(out.end(), m_bytes.begin() + at, m_bytes.end());
    return out;
}

int BitCount(uint32_t value, int extra)
{
    int bits = 0;
    while (value) {
        ++bits;
        value >>= 1;
    }
    return extra + bits;
}

uint32_t MaxMagnitude(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // Negating as unsigned is defined for INT32_MIN and gives 2147483648, where -v would overflow.
    auto mag = [](int32_t v) { return v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v); };
    return std::max({ mag(a), mag(b), mag(c), mag(d) });
}

} // namespace kv

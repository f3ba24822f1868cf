// SWFStream: the bit-level output buffer of the SWF writer.
//
// A stream holds completed bytes, one pending byte that bit fields are packed
// into (most significant bit first), and an ordered list of external blocks:
// large payloads (JPEG, sound, video data) that are referenced, never copied.
// Every tag builds its body in a scratch stream and appends it to its parent
// with Append, which moves the external-block references along; the file
// writer emits each block straight from its owner's memory.
//
// Byte operations (WriteByte, WriteWord, WriteDWord) write little-endian and
// do not align first: called while bits are pending, their bits straddle two
// bytes. Call FlushBits where the format wants a byte boundary.
//
// Ownership: the stream never owns external-block memory. Whoever registers a
// block (a tag object) keeps it alive until the stream that finally holds the
// reference has been written out. A stream is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace kv {

class SWFStream {
public:
    SWFStream();
    SWFStream(const SWFStream&) = delete;
    SWFStream& operator=(const SWFStream&) = delete;
    SWFStream(SWFStream&&) noexcept = default;
    SWFStream& operator=(SWFStream&&) noexcept = default;
    ~SWFStream();

    // Appends the low n bits of value (n 0..32), most significant first. A
    // negative value written in n bits gives its n-bit two's complement.
    void WriteBits(uint32_t value, int n);
    // Completes a partly filled byte with zero bits; does nothing when aligned.
    void FlushBits();
    void WriteByte(uint32_t v) { WriteBits(v & 0xFF, 8); }
    void WriteWord(uint32_t v);
    void WriteDWord(uint32_t v);

    // Registers length bytes at data as coming next. The stream must be byte
    // aligned (throws SWFError otherwise); the memory stays the caller's.
    void AppendExternal(const uint8_t* data, uint32_t length);

    // Bytes the stream stands for: completed bytes plus all external blocks.
    // Pending bits are not counted.
    uint64_t Size() const;

    // Moves the other stream's content to the end of this one: its completed
    // bytes are copied and its external blocks re-registered here (and taken
    // out of the other stream). Its pending bits are not copied.
    void Append(SWFStream& other);

    // An SWF record header for code and a body of length bytes, then the
    // body (appended with Append) when one is given. Bodies of 63 bytes or
    // more use the long header. Throws SWFError when length does not fit the
    // 32-bit length field.
    void WriteTag(uint16_t code, uint64_t length, SWFStream* body);

    // Writes every byte the stream stands for, external blocks from their
    // owners' memory. The external-block list is emptied as it is written, so
    // a second call emits only the completed bytes. Returns false when any
    // write was short or failed (the file is then incomplete).
    bool WriteToFile(std::FILE* file);

    // Replaces bytes at offset (which must lie within the completed bytes) in
    // place. Used to fill in a header whose size was reserved up front.
    void Overwrite(size_t offset, const std::vector<uint8_t>& bytes);

    // The completed bytes alone, without external blocks.
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    // Everything the stream stands for, external blocks copied in. For
    // checking and for passes that need the whole file in memory.
    std::vector<uint8_t> ToBytes() const;
    // Number of external blocks still registered.
    size_t ExternalCount() const { return m_blocks.size(); }
    bool IsAligned() const { return m_freeBits == 8; }

private:
    struct External {
        uint64_t position; // completed-byte count when the block was added
        const uint8_t* data;
        uint32_t length;
    };

    void CompletePending();

    std::vector<uint8_t> m_bytes;
    uint8_t m_pending = 0;
    int m_freeBits = 8;
    std::vector<External> m_blocks;
    uint64_t m_externalBytes = 0;
};

// Width of a field for value: extra when value is 0, else extra plus the
// number of significant bits of value (BitCount(5, 1) == 4). With extra = 1
// it sizes a signed field from a magnitude.
int BitCount(uint32_t value, int extra);

// The largest of |a|, |b|, |c|, |d|, as an unsigned value (so INT32_MIN works).
uint32_t MaxMagnitude(int32_t a, int32_t b, int32_t c, int32_t d);

} // namespace kv

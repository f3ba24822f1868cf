// Bounds-checked reader of SWF primitives (little-endian integers, bit fields,
// strings) over a borrowed byte range. Reading past the end throws
// SwfBitsError; the range must outlive the reader. Test support only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace kvtest {

class SwfBitsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SwfBits {
public:
    explicit SwfBits(std::span<const uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    size_t pos() const { return m_pos; }
    size_t remaining() const { return m_bytes.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_bytes.size(); }

    // Byte reads first drop any partly read byte of a bit field.
    uint8_t u8()
    {
        align();
        need(1);
        return m_bytes[m_pos++];
    }
    uint16_t u16()
    {
        uint16_t lo = u8();
        return uint16_t(lo | (uint16_t(u8()) << 8));
    }
    int16_t s16() { return int16_t(u16()); }
    uint32_t u32()
    {
        uint32_t lo = u16();
        return lo | (uint32_t(u16()) << 16);
    }
    std::span<const uint8_t> bytes(size_t n)
    {
        align();
        need(n);
        auto out = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return out;
    }
    std::span<const uint8_t> rest() { return bytes(remaining()); }
    void skip(size_t n) { (void)bytes(n); }

    // A zero-terminated string; the terminator is consumed, not returned.
    std::string string()
    {
        align();
        std::string out;
        for (;;) {
            uint8_t c = u8();
            if (c == 0)
                return out;
            out.push_back(char(c));
        }
    }

    // Bit fields, most significant bit first.
    uint32_t ub(unsigned n)
    {
        if (n > 32)
            throw SwfBitsError("bit field wider than 32 bits");
        uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i) {
            if (m_bit == 0) {
                need(1);
                m_cur = m_bytes[m_pos++];
                m_bit = 8;
            }
            --m_bit;
            v = (v << 1) | ((m_cur >> m_bit) & 1u);
        }
        return v;
    }
    int32_t sb(unsigned n)
    {
        uint32_t v = ub(n);
        if (n == 0)
            return 0;
        if (n < 32 && (v & (1u << (n - 1))))
            v |= ~((1u << n) - 1);
        return int32_t(v);
    }
    void align() { m_bit = 0; }

private:
    void need(size_t n) const
    {
        if (n > m_bytes.size() - m_pos)
            throw SwfBitsError("read past the end (" + std::to_string(n) + " bytes wanted at "
                + std::to_string(m_pos) + " of " + std::to_string(m_bytes.size()) + ")");
    }

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    uint8_t m_cur = 0;
    unsigned m_bit = 0;
};

} // namespace kvtest

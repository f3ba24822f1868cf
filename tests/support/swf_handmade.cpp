/*
 * Assembles SWF files from the inside out: tags are wrapped one by one, joined, then put behind a
 * stage rectangle, frame rate and frame count, with the 8-byte file header in front. Multi-byte
 * integers are written low byte first, while rectangle fields are packed from the high bit down.
 * Failures of zlib or of the disk throw.
 */
#include "support/swf_handmade.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace kvtest {

Bytes swfTag(uint16_t code, const Bytes& body, bool longHeader)
{
    Bytes out;
    // A length field of 0x3F announces a 32-bit length, so a body of exactly 63 bytes already
    // needs the long form. Code 26 with 5 bytes gives 0x0685, stored as 85 06.
    bool isLong = longHeader || body.size() >= 0x3F;
    uint16_t head = uint16_t(code << 6) | (isLong ? 0x3F : uint16_t(body.size()));
    out = { uint8_t(head), uint8_t(head >> 8) };
    if (isLong)
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes swfRect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax)
{
    const int32_t values[4] = { xMin, xMax, yMin, yMax };
    unsigned bits = 1;
    for (int32_t v : values) {
        unsigned need = 1;
        // n signed bits hold -2^(n-1) to 2^(n-1) - 1, so 11000 needs 15 bits. The 64-bit shifts
        // keep the limits from overflowing.
        while (need < 32 && (v < -(int64_t(1) << (need - 1)) || v >= (int64_t(1) << (need - 1))))
            ++need;
        bits = std::max(bits, need);
    }
    Bytes out;
    unsigned used = 0;
    auto put = [&](uint32_t v, unsigned n) {
        for (unsigned i = n; i-- > 0;) {
            if (used % 8 == 0)
                out.push_back(0);
            if ((v >> i) & 1)
                out.back() |= uint8_t(0x80 >> (used % 8));
            ++used;
        }
    };
    put(bits, 5);
    for (int32_t v : values)
        put(uint32_t(v), bits);
    return out;
}

Bytes swfMovie(const Bytes& tags, uint16_t frameCount, int widthPx, int heightPx, uint8_t version,
    uint16_t frameRate, bool compressed)
{
    // The stage is stored in twips, 20 to a pixel: 550 pixels become 11000.
    Bytes body = swfRect(0, widthPx * 20, 0, heightPx * 20);
    body.insert(body.end(),
        { uint8_t(frameRate), uint8_t(frameRate >> 8), uint8_t(frameCount), uint8_t(frameCount >> 8) });
    body.insert(body.end(), tags.begin(), tags.end());
    // FileLength counts the 8 header bytes and the body before compression, so it is taken ahead
    // of deflating.
    uint32_t length = uint32_t(8 + body.size());
    Bytes out = { uint8_t(compressed ? 'C' : 'F'), 'W', 'S', version, uint8_t(length), uint8_t(length >> 8),
        uint8_t(length >> 16), uint8_t(length >> 24) };
    Bytes rest = compressed ? deflateBytes(body) : body;
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes deflateBytes(const Bytes& in)
{
    // size goes in as the room available and comes back as the bytes used, hence the resize below.
    uLongf size = compressBound(uLong(in.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), uLong(in.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing here brings a late write error to light; the destructor would swallow it.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace kvtest

/*
 * Writes a rectangle as bit fields that share one width, taken from its largest coordinate, and
 * refuses widths that the 5-bit count in front cannot express.
 */
#include "swf/swf_rect.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

namespace kv {

void CheckFieldBits(int bits)
{
    // A magnitude of 2^30 needs 31 bits plus the sign, 32 in all, and is the first one refused.
    if (bits > 31)
        throw SWFError("coordinate too large for an SWF record");
}

SWFRect::SWFRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    : xmin(x1)
    , xmax(x2)
    , ymin(y1)
    , ymax(y2)
{
}

int SWFRect::FieldBits() const
{
    return BitCount(MaxMagnitude(xmin, xmax, ymin, ymax), 1);
}

void SWFRect::Write(SWFStream& stream) const
{
    const int bits = FieldBits();
    CheckFieldBits(bits);
    stream.WriteBits(uint32_t(bits), 5);
    stream.WriteBits(uint32_t(xmin), bits);
    stream.WriteBits(uint32_t(xmax), bits);
    stream.WriteBits(uint32_t(ymin), bits);
    stream.WriteBits(uint32_t(ymax), bits);
    stream.FlushBits();
}

} // namespace kv

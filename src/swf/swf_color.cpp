/*
 * Builds colours from separate components or one packed integer and writes them as bytes, with
 * hasAlpha alone deciding whether a fourth follows.
 */
#include "swf/swf_color.h"

#include "swf/swf_stream.h"

namespace kv {

SWFColor::SWFColor(int r, int g, int b)
    : red(r)
    , green(g)
    , blue(b)
{
}

SWFColor::SWFColor(int r, int g, int b, int a)
    : red(r)
    , green(g)
    , blue(b)
    , alpha(a)
    , hasAlpha(true)
{
}

// With alpha, 0x80FF0010 gives red 16, green 0, blue 255, alpha 128.
SWFColor::SWFColor(uint32_t packed, bool withAlpha)
    : red(packed & 0xFF)
    , green((packed >> 8) & 0xFF)
    , blue((packed >> 16) & 0xFF)
    , alpha(withAlpha ? (packed >> 24) & 0xFF : 255)
    , hasAlpha(withAlpha)
{
}

void SWFColor::Write(SWFStream& stream) const
{
    stream.WriteByte(uint32_t(red));
    stream.WriteByte(uint32_t(green));
    stream.WriteByte(uint32_t(blue));
    if (hasAlpha)
        stream.WriteByte(uint32_t(alpha));
}

} // namespace kv

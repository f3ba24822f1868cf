/*
 * Packs a transform into a bit record of optional scale, optional skew and translation. Both
 * values of a pair share one field width, computed once in the constructor, so code that changes a
 * public value later must also refresh its width.
 */
#include "swf/swf_matrix.h"

#include "swf/swf_rect.h"
#include "swf/swf_stream.h"

namespace kv {

SWFMatrix::SWFMatrix(bool withScale, int32_t sx, int32_t sy, bool withRotate, int32_t skew0, int32_t skew1,
    int32_t tx, int32_t ty)
    : identity(false)
    , hasScale(withScale)
    , scaleBits(PairBits(sx, sy))
    , scaleX(sx)
    , scaleY(sy)
    , hasRotate(withRotate)
    , rotateBits(PairBits(skew0, skew1))
    , rotateSkew0(skew0)
    , rotateSkew1(skew1)
    , translateBits(PairBits(tx, ty))
    , translateX(tx)
    , translateY(ty)
{
}

int SWFMatrix::PairBits(int32_t a, int32_t b)
{
    // PairBits(100, -20) takes the magnitude 100, which needs 7 bits, and adds the sign bit: 8.
    return BitCount(MaxMagnitude(a, b, 0, 0), 1);
}

// UB[5] width, then both values as SB[width].
static void writePair(SWFStream& stream, int bits, int32_t a, int32_t b)
{
    CheckFieldBits(bits);
    stream.WriteBits(uint32_t(bits), 5);
    stream.WriteBits(uint32_t(a), bits);
    stream.WriteBits(uint32_t(b), bits);
}

void SWFMatrix::Write(SWFStream& stream) const
{
    // Two clear flags and a zero 5-bit width make 7 bits, padded to one zero byte.
    if (identity) {
        stream.WriteByte(0);
        return;
    }
    stream.WriteBits(hasScale ? 1 : 0, 1);
    if (hasScale)
        writePair(stream, scaleBits, scaleX, scaleY);
    stream.WriteBits(hasRotate ? 1 : 0, 1);
    if (hasRotate)
        writePair(stream, rotateBits, rotateSkew0, rotateSkew1);
    writePair(stream, translateBits, translateX, translateY);
    stream.FlushBits();
}

} // namespace kv

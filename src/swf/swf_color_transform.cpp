/*
 * Turns add and multiply terms into colour-transform records of three or four channels. The
 * constructors measure the terms and store one field width, and both Write methods pass that width
 * with their arrays to writeTransform. Write does not measure again, so a term changed after
 * construction must still fit the stored width.
 */
#include "swf/swf_color_transform.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

#include <algorithm>
#include <cstddef>

namespace kv {

namespace {

int termBits(const int32_t* terms, size_t count)
{
    // One width serves the whole record, so the largest magnitude decides it. A largest term of
    // 256 takes 9 bits and a sign bit, so small terms beside it are written in 10 bits too.
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, MaxMagnitude(terms[i], 0, 0, 0));
    const int bits = BitCount(largest, 1);
    // The width itself goes into a 4-bit field, which holds at most 15.
    if (bits > 15)
        throw SWFError("colour transform term beyond 15 bits");
    return bits;
}

void writeTransform(SWFStream& stream, bool hasMultiply, bool hasAdd, int bits, const int32_t* multiply,
    const int32_t* add, size_t count)
{
    // The add flag comes first although the multiply terms precede the add terms below.
    stream.WriteBits(hasAdd, 1);
    stream.WriteBits(hasMultiply, 1);
    stream.WriteBits(uint32_t(bits), 4);
    if (hasMultiply)
        for (size_t i = 0; i < count; ++i)
            stream.WriteBits(uint32_t(multiply[i]), bits);
    if (hasAdd)
        for (size_t i = 0; i < count; ++i)
            stream.WriteBits(uint32_t(add[i]), bits);
    stream.FlushBits();
}

} // namespace

FCXForm::FCXForm(bool withMultiply, bool withAdd, int32_t addRed, int32_t addGreen, int32_t addBlue,
    int32_t multiplyRed, int32_t multiplyGreen, int32_t multiplyBlue)
    : hasMultiply(withMultiply)
    , hasAdd(withAdd)
    , add { addRed, addGreen, addBlue }
    , multiply { multiplyRed, multiplyGreen, multiplyBlue }
{
    const int32_t all[] = { addRed, addGreen, addBlue, multiplyRed, multiplyGreen, multiplyBlue };
    bits = termBits(all, 6);
}

void FCXForm::Write(SWFStream& stream) const
{
    writeTransform(stream, hasMultiply, hasAdd, bits, multiply, add, 3);
}

FCXFormWAlpha::FCXFormWAlpha(bool withMultiply, bool withAdd, int32_t addRed, int32_t addGreen,
    int32_t addBlue, int32_t addAlpha, int32_t multiplyRed, int32_t multiplyGreen, int32_t multiplyBlue,
    int32_t multiplyAlpha)
    : hasMultiply(withMultiply)
    , hasAdd(withAdd)
    , add { addRed, addGreen, addBlue, addAlpha }
    , multiply { multiplyRed, multiplyGreen, multiplyBlue, multiplyAlpha }
{
    const int32_t all[]
        = { addRed, addGreen, addBlue, addAlpha, multiplyRed, multiplyGreen, multiplyBlue, multiplyAlpha };
    bits = termBits(all, 8);
}

void FCXFormWAlpha::Write(SWFStream& stream) const
{
    writeTransform(stream, hasMultiply, hasAdd, bits, multiply, add, 4);
}

} // namespace kv

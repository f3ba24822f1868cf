/*
 * Packs shape records bit by bit. Constructors work out the field widths and reject values too
 * large for them, so Write can emit the fields directly; index widths arrive later through the
 * setters. Records follow one another without padding, and only the end record aligns the stream.
 */
#include "swf/swf_shape_records.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

#include <algorithm>

namespace kv {

namespace {

// Width of an edge record's deltas: at least 2, stored as width − 2 in four bits.
int edgeBits(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // A straight edge of (100, 0) needs 7 bits plus the sign, so the width is 8 and is stored as
    // 6. The largest storable value, 15, stands for the limit of 17.
    const int bits = std::max(2, BitCount(MaxMagnitude(a, b, c, d), 1));
    if (bits > 17)
        throw SWFError("shape edge longer than 65535 twips");
    return bits;
}

// A style index in its field; a width of 0 writes nothing ("no style").
void writeIndex(SWFStream& stream, uint32_t index, int bits)
{
    // In a width of 2, index 3 passes and index 4 throws. The test against 32 avoids an undefined
    // shift. A width of 0 accepts any index, which morph end edges rely on.
    if (bits > 0 && bits < 32 && index >> bits)
        throw SWFError("style index beyond the shape's style count");
    stream.WriteBits(index, bits);
}

} // namespace

int StyleIndexBits(uint32_t count)
{
    return BitCount(count, 0);
}

FShapeRecChange::FShapeRecChange(bool lineChanged, bool fill1Changed, bool fill0Changed, bool move, int32_t x,
    int32_t y, uint32_t f0, uint32_t f1, uint32_t l)
    : lineChange(lineChanged)
    , fill1Change(fill1Changed)
    , fill0Change(fill0Changed)
    , moveTo(move)
    , moveBits(BitCount(MaxMagnitude(x, y, 0, 0), 1))
    , moveX(x)
    , moveY(y)
    , fill0(f0)
    , fill1(f1)
    , line(l)
{
    // Without a move the coordinates are not written, so their size does not matter.
    if (moveTo && moveBits > 31)
        throw SWFError("shape move beyond the format's range");
}

void FShapeRecChange::Write(SWFStream& stream) const
{
    stream.WriteBits(0, 1); // not an edge
    stream.WriteBits(0, 1); // no new styles
    stream.WriteBits(lineChange, 1);
    stream.WriteBits(fill1Change, 1);
    stream.WriteBits(fill0Change, 1);
    stream.WriteBits(moveTo, 1);
    if (moveTo) {
        stream.WriteBits(uint32_t(moveBits), 5);
        // The cast keeps the two's complement pattern, whose low bits form the signed field: -3 in
        // 3 bits is 101.
        stream.WriteBits(uint32_t(moveX), moveBits);
        stream.WriteBits(uint32_t(moveY), moveBits);
    }
    // Indices go out as fill 0, fill 1, line, the reverse of their flags above; a reader depends
    // on both orders.
    if (fill0Change)
        writeIndex(stream, fill0, fillBits);
    if (fill1Change)
        writeIndex(stream, fill1, fillBits);
    if (lineChange)
        writeIndex(stream, line, lineBits);
}

FShapeRecEdgeStraight::FShapeRecEdgeStraight(int32_t x, int32_t y)
    : bits(edgeBits(x, y, 0, 0))
    , general(x != 0 && y != 0)
    , vertical(x == 0)
    , dx(x)
    , dy(y)
{
}

void FShapeRecEdgeStraight::Write(SWFStream& stream) const
{
    stream.WriteBits(1, 1); // edge
    stream.WriteBits(1, 1); // straight
    stream.WriteBits(uint32_t(bits - 2), 4);
    stream.WriteBits(general, 1);
    if (general) {
        stream.WriteBits(uint32_t(dx), bits);
        stream.WriteBits(uint32_t(dy), bits);
        return;
    }
    // An edge along one axis spends a second flag to save a whole delta: (0, 50) has a width of 7
    // and takes 15 bits, against 21 in the general form.
    stream.WriteBits(vertical, 1);
    stream.WriteBits(uint32_t(vertical ? dy : dx), bits);
}

// The largest of the four deltas sets the width for all. With (10, 0) and (0, 300) it is 10, so
// the record takes 6 + 40 bits.
FShapeRecEdgeCurved::FShapeRecEdgeCurved(int32_t cx, int32_t cy, int32_t ax, int32_t ay)
    : bits(edgeBits(cx, cy, ax, ay))
    , controlDx(cx)
    , controlDy(cy)
    , anchorDx(ax)
    , anchorDy(ay)
{
}

void FShapeRecEdgeCurved::Write(SWFStream& stream) const
{
    stream.WriteBits(1, 1); // edge
    stream.WriteBits(0, 1); // curved
    stream.WriteBits(uint32_t(bits - 2), 4);
    stream.WriteBits(uint32_t(controlDx), bits);
    stream.WriteBits(uint32_t(controlDy), bits);
    stream.WriteBits(uint32_t(anchorDx), bits);
    stream.WriteBits(uint32_t(anchorDy), bits);
}

void FShapeRecEnd::Write(SWFStream& stream) const
{
    // A non-edge record whose five flags are all zero is what marks the end. A style change with
    // no flag set would write the same six bits and be read as the end, so each one must change
    // something.
    stream.WriteBits(0, 6);
    stream.FlushBits();
}

void FShape::Write(SWFStream& stream) const
{
    if (fillBits > 15 || lineBits > 15)
        throw SWFError("style index width beyond 15 bits");
    stream.WriteBits(uint32_t(fillBits), 4);
    stream.WriteBits(uint32_t(lineBits), 4);
    for (const auto& record : records) {
        // The method is const, but the records are reached through pointers and can still be
        // changed. Setting the widths here overrides whatever a record was given before.
        record->SetFillBits(fillBits);
        record->SetLineBits(lineBits);
        record->Write(stream);
    }
}

} // namespace kv

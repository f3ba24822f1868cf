// Shape records: style change, straight edge, curved edge and end, bit-packed
// one after the other, and FShape (a SHAPE: index widths and records, used
// for font glyphs and morph edges).
//
// A record learns the index widths of its shape (SetFillBits, SetLineBits)
// before it is written; an index written in a width of 0 takes no bits and
// reads back as 0. Deltas and positions are twips. Widths are computed when
// a record is constructed; values that do not fit the format's bit-count
// fields (moves beyond ±2^30, edge deltas beyond ±65535) throw SWFError there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class SWFStream;

class FShapeRec {
public:
    FShapeRec() = default;
    FShapeRec(const FShapeRec&) = delete;
    FShapeRec& operator=(const FShapeRec&) = delete;
    virtual ~FShapeRec() = default;

    virtual void Write(SWFStream& stream) const = 0;
    virtual void SetFillBits(int bits) { (void)bits; }
    virtual void SetLineBits(int bits) { (void)bits; }
};

// Style change: optional move to an absolute position and optional new fill
// 0, fill 1 and line indices. New style arrays are not supported: the
// new-styles flag is always written 0.
class FShapeRecChange : public FShapeRec {
public:
    FShapeRecChange(bool lineChange, bool fill1Change, bool fill0Change, bool moveTo, int32_t moveX,
        int32_t moveY, uint32_t fill0, uint32_t fill1, uint32_t line);
    void Write(SWFStream& stream) const override;
    void SetFillBits(int bits) override { fillBits = bits; }
    void SetLineBits(int bits) override { lineBits = bits; }

    bool lineChange;
    bool fill1Change;
    bool fill0Change;
    bool moveTo;
    int moveBits;
    int fillBits = 0;
    int lineBits = 0;
    int32_t moveX;
    int32_t moveY;
    uint32_t fill0;
    uint32_t fill1;
    uint32_t line;
};

// A straight edge by (dx, dy): horizontal form when dy is 0 and dx is not,
// vertical form when dx is 0 (also for (0, 0)), general form otherwise.
class FShapeRecEdgeStraight : public FShapeRec {
public:
    FShapeRecEdgeStraight(int32_t dx, int32_t dy);
    void Write(SWFStream& stream) const override;

    int bits;
    bool general;
    bool vertical;
    int32_t dx;
    int32_t dy;
};

// A quadratic curve: control point relative to the pen, anchor relative to
// the control point.
class FShapeRecEdgeCurved : public FShapeRec {
public:
    FShapeRecEdgeCurved(int32_t controlDx, int32_t controlDy, int32_t anchorDx, int32_t anchorDy);
    void Write(SWFStream& stream) const override;

    int bits;
    int32_t controlDx;
    int32_t controlDy;
    int32_t anchorDx;
    int32_t anchorDy;
};

// Six zero bits, then the stream is aligned.
class FShapeRecEnd : public FShapeRec {
public:
    void Write(SWFStream& stream) const override;
};

using FShapeRecList = std::vector<std::unique_ptr<FShapeRec>>;

// SWF's SHAPE: UB4 fill index width, UB4 line index width, the records.
class FShape {
public:
    FShape() = default;
    FShape(const FShape&) = delete;
    FShape& operator=(const FShape&) = delete;
    virtual ~FShape() = default;

    void AddRecord(std::unique_ptr<FShapeRec> record) { records.push_back(std::move(record)); }
    // Gives every record the two widths, then writes the widths and records.
    // No alignment of its own: the end record aligns.
    virtual void Write(SWFStream& stream) const;

    int fillBits = 0;
    int lineBits = 0;
    FShapeRecList records;
};

// Bits of the index field for a style count (BitCount with no sign bit).
int StyleIndexBits(uint32_t count);

} // namespace kv

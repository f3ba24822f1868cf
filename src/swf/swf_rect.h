// SWFRect: an SWF RECT in twips. Fields are kept and written in the order
// xmin, xmax, ymin, ymax; the constructor does not sort them.
#pragma once

#include <cstdint>

namespace kv {

class SWFStream;

class SWFRect {
public:
    SWFRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // Width of each signed field: one sign bit plus the bits of the largest
    // magnitude (1 for an all-zero rectangle).
    int FieldBits() const;
    // UB[5] Nbits, four SB[Nbits] fields, then aligns the stream. Throws
    // SWFError when a coordinate needs more than 31 bits.
    void Write(SWFStream& stream) const;

    int32_t xmin;
    int32_t xmax;
    int32_t ymin;
    int32_t ymax;
};

// Throws SWFError when a signed field width does not fit the 5-bit count that
// RECT and MATRIX records store it in.
void CheckFieldBits(int bits);

} // namespace kv

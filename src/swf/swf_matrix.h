// SWFMatrix: an SWF MATRIX. Scale and skew values are 16.16 fixed point
// (65536 is 1.0); translations are twips.
#pragma once

#include <cstdint>

namespace kv {

class SWFStream;

class SWFMatrix {
public:
    // The identity: written as the single byte 00.
    SWFMatrix() = default;
    SWFMatrix(bool hasScale, int32_t scaleX, int32_t scaleY, bool hasRotate, int32_t skew0, int32_t skew1,
        int32_t translateX, int32_t translateY);

    // Signed field width for a pair: one sign bit plus the bits of the larger
    // magnitude.
    static int PairBits(int32_t a, int32_t b);

    // Writes the record and aligns the stream. Translations are always
    // written, also when both are 0. Throws SWFError when a value needs more
    // than 31 bits.
    void Write(SWFStream& stream) const;

    bool identity = true;
    bool hasScale = false;
    int scaleBits = 0;
    int32_t scaleX = 0;
    int32_t scaleY = 0;
    bool hasRotate = false;
    int rotateBits = 0;
    int32_t rotateSkew0 = 0;
    int32_t rotateSkew1 = 0;
    int translateBits = 0;
    int32_t translateX = 0;
    int32_t translateY = 0;
};

} // namespace kv

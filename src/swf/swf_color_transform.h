// FACXForm: base of the colour-transform records (CXFORM, CXFORMWITHALPHA)
// that placements and button records carry. Each writes itself aligned.
#pragma once

namespace kv {

class SWFStream;

class FACXForm {
public:
    FACXForm() = default;
    FACXForm(const FACXForm&) = delete;
    FACXForm& operator=(const FACXForm&) = delete;
    virtual ~FACXForm() = default;

    virtual void Write(SWFStream& stream) const = 0;
};

} // namespace kv

#include <cstdint>

namespace kv {

// CXFORM: multiply terms in 8.8 fixed point (256 leaves a channel as it
// is), add terms in colour units. The field width is the signed bit count of
// the largest term of the record, flags or not; terms needing more than 15
// bits throw SWFError at construction.
class FCXForm : public FACXForm {
public:
    FCXForm(bool hasMultiply, bool hasAdd, int32_t addRed, int32_t addGreen, int32_t addBlue,
        int32_t multiplyRed, int32_t multiplyGreen, int32_t multiplyBlue);
    // UB1 has-add, UB1 has-multiply, UB4 width, the multiply terms, the add
    // terms, then alignment.
    void Write(SWFStream& stream) const override;

    bool hasMultiply;
    bool hasAdd;
    int bits;
    int32_t add[3];
    int32_t multiply[3];
};

// CXFORMWITHALPHA: the same with an alpha term in each group.
class FCXFormWAlpha : public FACXForm {
public:
    FCXFormWAlpha(bool hasMultiply, bool hasAdd, int32_t addRed, int32_t addGreen, int32_t addBlue,
        int32_t addAlpha, int32_t multiplyRed, int32_t multiplyGreen, int32_t multiplyBlue,
        int32_t multiplyAlpha);
    void Write(SWFStream& stream) const override;

    bool hasMultiply;
    bool hasAdd;
    int bits;
    int32_t add[4];
    int32_t multiply[4];
};

} // namespace kv

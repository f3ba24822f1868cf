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

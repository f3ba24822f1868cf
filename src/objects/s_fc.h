// SFC: the control-bar rectangle (kind 19) that the "Insert control bar"
// command puts on the timeline. It is a rectangle in every way, takes the
// same "rect_" defaults and stores its dialog's values under them.
#pragma once

#include "objects/s_rect.h"

namespace kv {

class SFC : public SRect {
public:
    SFC(int32_t start, int32_t end);

    std::unique_ptr<Shap> Clone() const override;
};

} // namespace kv

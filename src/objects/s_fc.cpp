/*
 * Gives the rectangle another kind code, and makes clones that keep this class.
 */
#include "objects/s_fc.h"

namespace kv {

SFC::SFC(int32_t start, int32_t end)
    : SRect(start, end)
{
    type = SHAP_FC;
}

std::unique_ptr<Shap> SFC::Clone() const
{
    auto copy = std::make_unique<SFC>(0, 0);
    CopyRectTo(*copy);
    return copy;
}

} // namespace kv

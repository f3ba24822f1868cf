/*
 * Tries numbered names in rising order and stops at the first one take accepts, so take is not
 * called again after a yes.
 */
#include "core/util/free_name.h"

namespace kv {

std::string NumberedName(const std::string& stem, const std::string& ext, int n)
{
    return n == 0 ? stem + ext : stem + "_" + std::to_string(n) + ext;
}

std::string FirstFreeName(const std::string& stem, const std::string& ext, int first, int limit,
    const std::function<bool(const std::string& name)>& take)
{
    for (int n = first; n < limit; ++n)
        if (std::string name = NumberedName(stem, ext, n); take(name))
            return name;
    return {};
}

} // namespace kv

// How GoogleTest shows a rectangle in a failed check.
#pragma once

#include "platform/geom.h"

#include <ostream>

namespace kv {

inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

} // namespace kv

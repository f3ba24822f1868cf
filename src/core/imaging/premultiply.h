// Premultiplied alpha for 32-bit pictures of bytes red, green, blue, alpha
// (the file loaders' form): each colour byte becomes colour × alpha / 255.
#pragma once

#include "core/imaging/surface.h"

namespace kv {

void premultiply_alpha(Surface& surface);

} // namespace kv

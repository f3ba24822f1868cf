// Scaling surfaces to a new size. Results are new surfaces of the same depth
// and masks (rows padded to 4 bytes) owned by the caller; null for a new width
// or height below 1 or short memory. The same size gives an identical copy.
#pragma once

#include "core/imaging/surface.h"

namespace kv {

// Nearest pixel: destination (column j, row i) takes source column
// trunc(j × W / W′) and row trunc(i × H / H′), the ratios held in single
// precision. The palette is copied.
SurfacePtr surface_resize_nearest(const Surface& surface, int width, int height);

// Area averaging in double precision: each destination pixel's red, green and
// blue is the overlap-weighted mean of the source pixels it covers, rounded to
// nearest (halves up) with the lowest bit then cleared, and placed at its
// mask; alpha bits are 0. 8-bit surfaces are scaled with
// surface_resize_nearest.
SurfacePtr surface_resize_smooth(const Surface& surface, int width, int height);

} // namespace kv

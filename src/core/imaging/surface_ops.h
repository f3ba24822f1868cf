// Drawing into surfaces: filling and copying rectangles, recolouring. None of
// these keeps state; each runs on the calling thread. Invalid rectangles are
// clipped or ignored, never reported.
#pragma once

#include "core/imaging/surface.h"

#include <cstdint>

namespace kv {

// Fills a rectangle. A negative x or y becomes 0 without shortening the
// rectangle; it is then cut to the surface. 8-bit pixels take the value's low
// byte, 16-bit its low 16 bits, 32-bit the value; a 24-bit rectangle is
// cleared to 0 whatever the value.
void surface_fill_rect(Surface& surface, int x, int y, int width, int height, uint32_t value);

// Copies the source rectangle (sx, sy, width, height) to (x, y), clipped to
// both surfaces. Same depth and masks: palette and bytes are copied. Two
// 32-bit surfaces with different masks: channels move between the masks, other
// bits 0. Otherwise each pixel's red, green and blue (8-bit: its palette
// entry; 16-bit channels widened to 8 bits) are placed at the destination's
// masks (narrowed for a 16-bit destination); an 8-bit destination takes the
// index from an 8-bit source and is left unchanged by a true-colour one.
void surface_blit(Surface& dest, int x, int y, const Surface& source, int sx, int sy, int width, int height);

// Recolours a premultiplied 32-bit surface (alpha in the top byte) so that
// each channel runs linearly from byte k of colour_a (at 0) to byte k of
// colour_b (at 255), premultiplied again. Other depths are left alone.
void surface_colorize(Surface& surface, uint32_t colour_a, uint32_t colour_b);

} // namespace kv

// GlyphOutlinePath: one glyph of a font as a curve path for the outline
// code of the annotation objects.
#pragma once

#include "core/render/art_path.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class Font;
struct FixedPoint;
struct GlyphOutline;

// How the pieces of a glyph's quadratic splines become curve elements.
enum class CurveForm {
    Quadratic, // the control point in (x2, y2), (x1, y1) unset
    Cubic, // the two control points of the cubic that traces the quadratic
};

// Appends the outline's contours to a curve path's elements, each outline
// point placed by map: a move per contour, lines, curves of the given form,
// and a line back to the start when the contour does not end there.
void AppendGlyphContours(const GlyphOutline& outline, const std::function<ArtPoint(FixedPoint)>& map,
    CurveForm form, std::vector<ArtBpath>& elements);

// The outline of the character's glyph at the font's size, in whole pixels:
// x from the pen position, y growing downward from the top of the font's
// ascent (y = tmAscent − the outline's height above the baseline). Each
// contour is a move, then lines and quadratic curves whose single control
// point is in (x2, y2) (x1, y1 unset), closed by its last element ending at
// the start. advance receives the character's advance in pixels in every
// case. None when the font has no glyph for the character; a blank glyph
// gives a path of the end element alone.
BezPath GlyphOutlinePath(const Font& font, char32_t code, int32_t& advance);

} // namespace kv

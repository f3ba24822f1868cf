// The outline of a note (a speech-bubble callout): a body rectangle and a
// pointer from one side of it to a free tip point. The functions work in
// whatever pixels the caller passes (view or model); the body corners may
// come in any order.
//
// Pointer position: 1 to 8, the side of the body that carries the pointer
// and the half of that side where its base sits, clockwise from the top:
// 1 top left half, 2 top right half, 3 right upper half, 4 right lower half,
// 5 bottom right half, 6 bottom left half, 7 left lower half, 8 left upper
// half.
#pragma once

#include "core/render/art_path.h"
#include "platform/geom.h"

#include <array>

namespace kv {

int NotePointerPosition(int x1, int y1, int x2, int y2, int tipX, int tipY);
// The seven points of the straight callout, clockwise from the top-left
// corner, the pointer (base point 1, tip, base point 2) on its side.
std::array<Point, 7> NoteCalloutPolygon(int x1, int y1, int x2, int y2, int tipX, int tipY, int position);
// The selection outline: as the callout, with the base points taken of the
// extent less 6 and the farther base point moved 6 on.
std::array<Point, 7> NoteSelectionPolygon(int x1, int y1, int x2, int y2, int tipX, int tipY, int position);
// The rounded callout (corner radius 16) as a curve path of 12 elements and
// the end: a move, lines, and one quadratic curve per corner whose control
// point is the corner (in x2, y2). Base points keep clear of the corners.
BezPath NoteRoundedPath(int x1, int y1, int x2, int y2, int tipX, int tipY, int position);

} // namespace kv

// Crop mode's edge dragging without a window: which edge of the crop
// rectangle a client point takes, where a dragged edge may go, and the
// rectangle after the drag. The crop rectangle is in movie pixels at zoom
// 100 ((0, 0) the movie's top-left corner); client points are viewport
// pixels; crop mode always shows the movie at 100 %, so the two differ by
// the movie's client offset (16 - scroll x, 16 - scroll y).
#pragma once

#include "platform/geom.h"

namespace kv {

enum CropEdge : int { kCropNone = 0, kCropTop = 1, kCropBottom = 2, kCropLeft = 3, kCropRight = 4 };

// The edge whose 4-pixel band (edge - 2 up to edge + 2, the upper limit
// excluded) holds the point; the bands of the top and bottom edges run
// across the whole client, those of the left and right edges down it, and
// they are tried in the order top, bottom, left, right.
int HitTestCropEdge(const Rect& crop, Point movieOffset, Point client);

// The pointer held inside the movie (its border included).
Point ClampToMovie(Point client, Point movieOffset, Size movie);

// The crop rectangle with the dragged edge moved to the guide point (client
// pixels). The edges are not put back in order: a top edge dragged below the
// bottom edge gives an empty rectangle.
Rect MoveCropEdge(const Rect& crop, int edge, Point movieOffset, Point guide);

// The client band to paint again after an edge moved: between its old and
// new position, one pixel wider on each side, across the whole client.
Rect CropEdgeRepaintBand(const Rect& before, const Rect& after, int edge, Point movieOffset, Size client);

// The size labels of crop mode, in client pixels: the crop rectangle's width
// along a line 10 pixels above it (from a to b at y = c) and its height along
// a line 10 pixels left of it (from a to b at x = c). While an edge is dragged
// (edge not kCropNone) they measure the rectangle the drag would give with
// the edge at the guide point, so they follow the pointer. Crossed edges
// measure 0.
struct CropSizeLabel {
    int a = 0;
    int b = 0;
    int c = 0;
    int value = 0;
};
struct CropSizeLabels {
    CropSizeLabel width;
    CropSizeLabel height;
};
CropSizeLabels CropLabels(const Rect& crop, int edge, Point movieOffset, Point guide);

} // namespace kv

/*
 * Handles the dragging of one crop edge with functions that keep nothing between calls. The crop
 * rectangle is relative to the movie, while mouse points and guides are client positions; adding
 * movieOffset goes one way and subtracting it the other. The edge found by the hit test is the
 * value the move, repaint and label functions take.
 */
#include "views/crop/crop_edges.h"

#include <algorithm>

namespace kv {

namespace {

bool InBand(int value, int edge)
{
    // The band is four pixels wide: an edge at 100 is hit from 98 to 101.
    return value >= edge - 2 && value < edge + 2;
}

int EdgePosition(const Rect& r, int edge)
{
    switch (edge) {
    case kCropTop:
        return r.top;
    case kCropBottom:
        return r.bottom;
    case kCropLeft:
        return r.left;
    case kCropRight:
        return r.right;
    default:
        return 0;
    }
}

} // namespace

int HitTestCropEdge(const Rect& crop, Point movieOffset, Point client)
{
    const Rect r = crop.translated(movieOffset.x, movieOffset.y);
    // Only one coordinate is tested, so an edge is hit along its whole line, even beyond the
    // corners. Where bands cross, the earlier test wins, so top and bottom go before left and
    // right.
    if (InBand(client.y, r.top))
        return kCropTop;
    if (InBand(client.y, r.bottom))
        return kCropBottom;
    if (InBand(client.x, r.left))
        return kCropLeft;
    if (InBand(client.x, r.right))
        return kCropRight;
    return kCropNone;
}

Point ClampToMovie(Point client, Point movieOffset, Size movie)
{
    // std::clamp needs an upper limit not below the lower one, hence the max with 0.
    return { std::clamp(client.x, movieOffset.x, movieOffset.x + std::max(0, movie.cx)),
        std::clamp(client.y, movieOffset.y, movieOffset.y + std::max(0, movie.cy)) };
}

Rect MoveCropEdge(const Rect& crop, int edge, Point movieOffset, Point guide)
{
    Rect r = crop;
    const Point p = guide - movieOffset;
    switch (edge) {
    case kCropTop:
        r.top = p.y;
        break;
    case kCropBottom:
        r.bottom = p.y;
        break;
    case kCropLeft:
        r.left = p.x;
        break;
    case kCropRight:
        r.right = p.x;
        break;
    default:
        break;
    }
    return r;
}

Rect CropEdgeRepaintBand(const Rect& before, const Rect& after, int edge, Point movieOffset, Size client)
{
    const bool horizontal = edge == kCropTop || edge == kCropBottom;
    const int shift = horizontal ? movieOffset.y : movieOffset.x;
    const int a = EdgePosition(before, edge) + shift;
    const int b = EdgePosition(after, edge) + shift;
    // Covers the old and new lines with a pixel to spare: moving from 100 to 90 repaints 89 up to,
    // but not including, 102.
    const int low = std::min(a, b) - 1;
    const int high = std::max(a, b) + 2;
    return horizontal ? Rect { 0, low, client.cx, high } : Rect { low, 0, high, client.cy };
}

CropSizeLabels CropLabels(const Rect& crop, int edge, Point movieOffset, Point guide)
{
    const Rect shown = edge == kCropNone ? crop : MoveCropEdge(crop, edge, movieOffset, guide);
    const Rect r = shown.translated(movieOffset.x, movieOffset.y);
    CropSizeLabels labels;
    // An edge moved past its opposite would give a negative length, which is shown as 0.
    labels.width = { r.left, r.right, r.top - 10, std::max(0, r.right - r.left) };
    labels.height = { r.top, r.bottom, r.left - 10, std::max(0, r.bottom - r.top) };
    return labels;
}

} // namespace kv

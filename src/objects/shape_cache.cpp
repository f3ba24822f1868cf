/*
 * Turns a vector path into ready-to-draw fill and border coverage for one view, and makes
 * rectangle paths cut to whole pixels.
 */
#include "objects/shape_cache.h"

#include "platform/geom.h"

#include <cmath>

namespace kv {

void ShapeCache::Build(CArt2D& art, const VecPath& path, int lineWidth, double z, int ox, int oy)
{
    fillShape = art.MakeRendered(path);
    outlineShape = art.MakeRendered(art.StrokePath(path, lineWidth, 0));
    zoom = z;
    originX = ox;
    originY = oy;
}

void ShapeCache::Reset()
{
    // Dropping the shapes is enough: Fits then fails whatever zoom and origin hold.
    fillShape.reset();
    outlineShape.reset();
}

VecPath RectanglePath(CArt2D& art, double L, double T, double R, double B)
{
    const int l = int(std::trunc(L)), t = int(std::trunc(T)), r = int(std::trunc(R)), b = int(std::trunc(B));
    const Point box[5] = { { l, t }, { l, b }, { r, b }, { r, t }, { l, t } };
    return art.PolylinePath(box);
}

} // namespace kv

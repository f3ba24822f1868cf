// ShapeCache: the renderer's coverage of a filled, bordered outline, kept for
// the view origin and zoom it was made for, so that an object rebuilds it
// only when its geometry or the view changed. GUI thread only.
#pragma once

#include "core/render/art2d.h"

namespace kv {

struct ShapeCache {
    RenderedPath fillShape;
    RenderedPath outlineShape;
    int originX = 0, originY = 0;
    double zoom = 0; // zoom / 100

    // True when both shapes exist and were made for this zoom and origin.
    bool Fits(double z, int ox, int oy) const
    {
        return fillShape && outlineShape && z == zoom && ox == originX && oy == originY;
    }
    // The coverage of the path and of its stroke of lineWidth pixels, for
    // this zoom and origin.
    void Build(CArt2D& art, const VecPath& path, int lineWidth, double z, int ox, int oy);
    void Reset();
};

// The closed rectangle (L, T), (L, B), (R, B), (R, T), each cut toward zero.
VecPath RectanglePath(CArt2D& art, double L, double T, double R, double B);

} // namespace kv

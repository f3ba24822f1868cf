/*
 * Maps between recorded screen pixels, the zoomed movie area and the scrolled viewport.
 * DocumentToClient adds a scaled point to Origin, which folds margin, scroll, movie offset and
 * capture corner into one point. ClientToDocument goes the other way from PictureShift.
 */
#include "views/view_transform.h"

#include <cmath>

namespace kv {

int32_t ScaleByZoom(int32_t v, int zoom)
{
    // The product is formed in 64 bits, since a large v times the zoom can overflow 32; -3 at 50 %
    // gives -1.
    return int32_t(int64_t(v) * zoom / 100);
}

bool ViewTransform::MovieFitsAt(int z) const
{
    return ScaleByZoom(movie.width(), z) <= kMaxSide && ScaleByZoom(movie.height(), z) <= kMaxSide;
}

Point ViewTransform::MovieOffset() const
{
    return { ScaleByZoom(movie.left - capture.left, zoom), ScaleByZoom(movie.top - capture.top, zoom) };
}

Point ViewTransform::Origin() const
{
    const Point m = MovieOffset();
    auto axis = [&](int s, int mo, int cap) {
        // With scroll 0, zoom 50, capture.left 100 and movie.left 60, mo is -20 and the result is
        // 16 + 20 - 50 = -14; recorded x 100 then lands at 36.
        return int32_t(std::trunc(double(kMargin) - s - mo - double(zoom) * cap / 100.0));
    };
    return { axis(scroll.x, m.x, capture.left), axis(scroll.y, m.y, capture.top) };
}

Point ViewTransform::DocumentToClient(Point q) const
{
    const Point o = Origin();
    return { int32_t(std::trunc(o.x + double(q.x) * zoom / 100.0)),
        int32_t(std::trunc(o.y + double(q.y) * zoom / 100.0)) };
}

Point ViewTransform::ClientToDocument(Point p) const
{
    const Point s = PictureShift();
    // zoom is the divisor here, so it must not be 0.
    return { capture.left + int32_t(int64_t(p.x - kMargin + s.x) * 100 / zoom),
        capture.top + int32_t(int64_t(p.y - kMargin + s.y) * 100 / zoom) };
}

Rect ViewTransform::PictureOnClient() const
{
    const Point s = PictureShift();
    return Rect::fromSize(kMargin - s.x, kMargin - s.y, ScaleByZoom(capture.width(), zoom),
        ScaleByZoom(capture.height(), zoom));
}

Rect ViewTransform::MovieOnClient() const
{
    return Rect::fromSize(kMargin - scroll.x, kMargin - scroll.y, ScaleByZoom(movie.width(), zoom),
        ScaleByZoom(movie.height(), zoom));
}

Rect ViewTransform::CropToClient(const Rect& crop) const
{
    return crop.translated(kMargin - scroll.x, kMargin - scroll.y);
}

Rect ViewTransform::ClientToCrop(const Rect& client) const
{
    return client.translated(scroll.x - kMargin, scroll.y - kMargin);
}

Size ViewTransform::ScrollSizes() const
{
    return { ScaleByZoom(movie.width(), zoom) + 32, ScaleByZoom(movie.height(), zoom) + 72 };
}

} // namespace kv

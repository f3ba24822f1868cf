// ViewTransform: where the recording lies on the editing view's client area.
//
// The movie rectangle (the canvas) starts kMargin pixels from the left and
// top edges of the scrolled work area and is drawn at the zoom; the recorded
// screen picture sits inside it at the capture rectangle's place. Recorded
// positions (frame blocks, cursor samples, object corners) are screen pixels
// of the recording; client positions are pixels of the view's viewport.
// Every conversion from a fraction truncates toward zero.
//
// A plain value; any thread.
#pragma once

#include "platform/geom.h"

#include <cstdint>

namespace kv {

struct ViewTransform {
    static constexpr int kMargin = 16;
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 999;
    // The largest screen picture, and the largest zoomed movie, in pixels.
    static constexpr int kMaxSide = 9000;

    Rect capture; // the recorded area, screen pixels
    Rect movie; // the canvas, screen pixels; contains capture
    int zoom = 100; // percent
    Point scroll; // scroll position, client pixels

    static bool ValidZoom(int z) { return z >= kMinZoom && z <= kMaxZoom; }
    // A capture area the view can hold a picture of.
    static bool CaptureFits(const Rect& capture)
    {
        return capture.width() <= kMaxSide && capture.height() <= kMaxSide;
    }
    // The movie scaled by z (each side truncated) is at most kMaxSide pixels.
    bool MovieFitsAt(int z) const;

    // M: the movie's corner relative to the capture's, scaled, per axis.
    Point MovieOffset() const;
    // O: the client point of recorded point (0, 0).
    Point Origin() const;
    // S: the scroll position plus M; the screen picture starts at kMargin - S.
    Point PictureShift() const { return scroll + MovieOffset(); }

    // A recorded point on the client area: O + q × zoom / 100.
    Point DocumentToClient(Point q) const;
    // A client point as a recorded point: capture corner + (p - 16 + S) × 100 / zoom.
    Point ClientToDocument(Point p) const;

    // The zoomed screen picture on the client area.
    Rect PictureOnClient() const;
    // The zoomed movie area on the client area.
    Rect MovieOnClient() const;

    // Crop rectangles are movie-area pixels at zoom 100.
    Rect CropToClient(const Rect& crop) const;
    Rect ClientToCrop(const Rect& client) const;

    // The work area: movie size × zoom / 100 plus 32 wide and 72 high.
    Size ScrollSizes() const;
};

// v × zoom / 100 truncated toward zero.
int32_t ScaleByZoom(int32_t v, int zoom);

} // namespace kv

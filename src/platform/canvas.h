// Canvas: the drawing surface that annotation objects draw on besides the
// anti-aliased renderer, the stand-in for a device context with a bitmap
// selected. It borrows a Dib of 24 or 32 bits and offers only the calls the
// objects use: inverted 1-pixel lines (the outline feedback while dragging),
// solid rectangles (selection handles), and copying or alpha-blending a
// picture into a rectangle with stretching.
//
// Coordinates are top-down pixels of the bitmap; rectangles exclude their
// right and bottom edge; everything is clipped to the bitmap. Colours are
// 0x00BBGGRR. A Canvas is used by one thread at a time and must not outlive
// its bitmap.
#pragma once

#include "platform/geom.h"

#include <span>

namespace kv {

class Dib;

class Canvas {
public:
    // The fill colour of selection handles.
    static constexpr Colour kHighlightColour = Colour::fromRgb(0, 120, 215);

    explicit Canvas(Dib& target);

    Dib& target() const { return m_target; }
    int32_t width() const;
    int32_t height() const;

    // Inverts the colour bits of the pixels of the line from a to b; the end
    // point itself is left alone, as a pen's LineTo does. With dotted, only
    // every other pixel is inverted (1 on, 1 off); the pattern runs on across
    // the lines of one polygon.
    void InvertLine(Point a, Point b, bool dotted);
    // The closed outline through the points.
    void InvertPolygon(std::span<const Point> points, bool dotted);

    void FillRect(const Rect& rect, Colour colour);

    // The source area scaled to the destination (nearest pixel), copied.
    void StretchCopy(const Rect& dest, const Dib& source, const Rect& sourceArea);
    // The same with the source's per-pixel alpha: a 32-bit source is taken as
    // premultiplied and drawn source-over (dest = src + dest × (255 - alpha) / 255);
    // a source of another depth is copied.
    void AlphaBlend(const Rect& dest, const Dib& source, const Rect& sourceArea);

private:
    void invertPixel(int32_t x, int32_t y);
    template <typename RowFn>
    void stretch(const Rect& dest, const Dib& source, const Rect& sourceArea, RowFn row);

    Dib& m_target;
    int m_dotPhase = 0;
};

} // namespace kv

// CursorPainter: the recorded pointer drawn onto a composed view picture,
// with the save-under that lets playback move it at zoom 100 without a new
// composition.
//
// A pointer shape is drawn as the recording had it: the stacked bitmap's
// upper square ANDed and its lower square XORed into the picture, or the
// lower square only for an invert-only (text-beam) pointer; a replacement
// picture or the document's pointer-style picture is alpha-blended instead.
// Positions are screen pixels of the recording; the picture is a view
// composition (client pixels) in a 32-bit format.
//
// Not synchronised: used under the view's compose lock.
#pragma once

#include "platform/geom.h"
#include "views/view_transform.h"

#include <QImage>

#include <vector>

namespace kv {

class glimpser;
struct mouse_item;

// Where playback shows the pointer at time t (ms from the movie start)
// between two samples a and b (times absolute, start the movie start): on
// the straight line between them for t within their times, with b's shape,
// and drawn at once (direct); at a before a's time and at b after b's time,
// shown with the next composition.
struct PointerPlace {
    int x = 0;
    int y = 0;
    bool direct = false;
};
PointerPlace InterpolatedPointer(const mouse_item& a, const mouse_item& b, uint32_t t, uint32_t start);

class CursorPainter {
public:
    // The save-under's usual size; larger pointer pictures enlarge it.
    static constexpr int kSaveUnderSide = 128;
    // Hotspot of the document's pointer-style picture.
    static constexpr Point kStyleHotspot { 17, 6 };

    // Draws the pointer of the sample at (x, y) onto the picture. Direct
    // (zoom 100 only): first puts back what the last direct drawing covered.
    // At zoom 100 the pixels under the new pointer are saved. Returns the
    // client rectangles that changed (the old and the new pointer).
    std::vector<Rect> Draw(QImage& target, const glimpser& document, const mouse_item& sample, int x, int y,
        const ViewTransform& transform, bool direct);

    // Forgets the saved pixels (after a new composition).
    void Forget() { m_saved = false; }

private:
    QImage m_saveUnder;
    Rect m_savedRect; // client pixels
    bool m_saved = false;
};

} // namespace kv

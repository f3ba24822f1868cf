// ViewComposer: the editing view's back buffer and everything composed into
// it. The buffer is an ARGB32_Premultiplied picture as large as the client
// area plus 24 pixels each way; Compose draws the work area, the movie's
// shadow and control bar, the screen image (copied at 100 %, scaled to the
// nearest pixel otherwise, only inside the clip rectangle), the annotation
// objects through the view's renderer and the recorded mouse track; the
// marks (pointer, selection rectangle, focus handles, crop overlay) are drawn
// on top by the paint step.
//
// Objects render into a 24-bit copy of the part of the buffer they cover,
// which is copied back afterwards.
//
// Not synchronised: the view's compose lock guards a composer.
#pragma once

#include "core/render/art2d.h"
#include "platform/dib.h"
#include "platform/geom.h"
#include "views/cursor_painter.h"
#include "views/view_transform.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace kv {

class ViewCore;
class Shap;
class glimpser;

// The work-area colour around the movie.
constexpr QRgb kWorkAreaColour = 0xFFABABAB;

enum ComposeFlags : int { COMPOSE_BACKGROUND = 1, COMPOSE_SCREEN = 2, COMPOSE_OBJECTS = 4, COMPOSE_ALL = 7 };

class ViewComposer {
public:
    ViewComposer();
    ~ViewComposer();

    // Makes the buffer for a client size; false when the size is unchanged
    // (nothing is remade) or the buffer cannot be made.
    bool Resize(Size client);
    void Release();
    bool hasBuffer() const { return !m_back.isNull(); }
    Size clientSize() const { return m_client; }
    const QImage& back() const { return m_back; }
    QImage& back() { return m_back; }
    CArt2D& renderer() { return m_art; }

    // Composes the clip rectangle (client pixels) of the view. Without a
    // document, or in the background only, the work area is filled.
    void Compose(const ViewCore& core, Point scroll, const Rect& clip, int flags);

    // The pointer at the current sample (scene 0, pointer shown).
    std::vector<Rect> DrawCursorAtSample(const ViewCore& core, Point scroll);
    // The pointer of a sample at any point, for playback.
    std::vector<Rect> DrawCursor(
        const ViewCore& core, Point scroll, const mouse_item& sample, int x, int y, bool direct);
    // The selection rectangle as a dotted inverted frame.
    void DrawFocusRect(const Rect& r);
    // The focused object's handles.
    void DrawHandles(const ViewCore& core, Point scroll, Shap& object);
    // Crop mode's overlay: the pattern outside the crop rectangle (movie-area
    // pixels at 100 %), the edge lines and the size labels; while an edge is
    // dragged (dragEdge a CropEdge other than none) the labels measure the
    // rectangle with that edge at the guide point (client pixels).
    void DrawCropOverlay(const ViewCore& core, Point scroll, const Rect& crop, const QImage& pattern,
        int dragEdge = 0, Point guide = {});

    // Draws the objects of the view's scene visible at the position onto a
    // 24-bit picture of the capture area (recorded pixel (capture left,
    // capture top) at (0, 0)) at the view's zoom, for copying or saving the
    // frame. False for another bit count.
    bool DrawObjectsOnScreenImage(const ViewCore& core, Dib& picture);

    // A size label: value (|b - a| when negative) between two ticks; see the
    // view's crop overlay.
    static void DrawDimension(
        QPainter& p, int a, int b, int c, int d, bool horizontal, QColor colour, int value = -1);

private:
    void DrawBackground(const ViewCore& core, Point scroll, QPainter& p);
    void DrawScreenImage(const ViewCore& core, const ViewTransform& t, const Rect& clip);
    void DrawObjects(const ViewCore& core, const ViewTransform& t, const Rect& clip);
    void DrawMouseTrack(const ViewCore& core, const ViewTransform& t, QPainter& p);
    void DrawBlockOverlay(const ViewCore& core, const ViewTransform& t, QPainter& p);
    // Copies a part of the buffer into the renderer's 24-bit layer, or back.
    void ToLayer(const Rect& r);
    void FromLayer(const Rect& r);

    QImage m_back;
    Size m_client { -1, -1 };
    std::unique_ptr<Dib> m_layer;
    CArt2D m_art;
    CursorPainter m_cursor;
};

// The view's own picture of the document at time t (ms from the movie start)
// and zoom, as the editing view shows it in a client area of the size
// scrolled to scroll: background, screen image and objects, and the pointer
// when withPointer. Null image when the document cannot be shown.
QImage ComposeViewImage(
    glimpser& document, uint32_t t, int zoom, Size client, Point scroll = {}, bool withPointer = true);

} // namespace kv

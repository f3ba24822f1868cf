// The editing view's crop mode: the crop rectangle over the movie and the
// dragging of its edges.
#include "core/document/glimpser.h"
#include "views/crop/crop_edges.h"
#include "views/crop/crop_movie.h"
#include "views/widgets/cam_view.h"

#include <QPainter>

namespace kv {

namespace {

// Crop mode shows the movie at 100 %: a movie pixel lies at this client offset.
Point MovieClientOffset(Point scroll)
{
    // Scrolled by 0 the movie starts at client pixel 16; scrolled by 40 it starts at -24, so its
    // first 24 pixels lie outside the view.
    return { 16 - scroll.x, 16 - scroll.y };
}

} // namespace

// The crop starts as the whole movie, in movie pixels counted from 0, 0 whatever the canvas
// rectangle's own corner. Without a document it is empty. The overlay pattern is red with alpha 80
// of 255, so the picture shows through.
void CCamView::BeginCrop()
{
    glimpser* doc = m_core.document();
    QImage pattern(8, 8, QImage::Format_ARGB32);
    pattern.fill(qRgba(255, 0, 0, 80));
    m_nCropEdge = kCropNone;
    m_crop = doc ? Rect { 0, 0, doc->canvas_rect.width(), doc->canvas_rect.height() } : Rect {};
    SetCropOverlay(m_crop, pattern);
}

std::unique_ptr<glimpser> CCamView::ApplyCrop(std::string* error)
{
    return CropMovie(m_crop, m_core.document(), error);
}

void CCamView::EndCropMode()
{
    m_nCropEdge = kCropNone;
    if (m_active)
        SetCurrentEditingView(this);
    // The rectangle itself is kept; only the pattern is replaced, by a null image.
    SetCropOverlay(m_crop, QImage());
}

// Returns true for every press in crop mode, even one that misses the edges, and false when the
// mode is off or the core is not ready.
bool CCamView::cropMousePress(Point p)
{
    if (m_core.scene != kSceneCrop || !m_core.IsReady())
        return false;
    m_nCropEdge = HitTestCropEdge(m_crop, MovieClientOffset(GetScrollPosition()), p);
    if (m_nCropEdge != kCropNone) {
        m_ptGuide = p;
        viewport()->update();
    }
    return true;
}

bool CCamView::cropMouseMove(Point p, bool buttonDown)
{
    if (m_core.scene != kSceneCrop || !m_core.IsReady())
        return false;
    const Point offset = MovieClientOffset(GetScrollPosition());
    if (buttonDown && m_nCropEdge != kCropNone) {
        const Point clamped = ClampToMovie(p, offset, m_core.document()->canvas_rect.size());
        // The guide line crosses the whole viewport, so a repaint is requested only when the
        // clamped point really changed, for instance not while the pointer moves on beyond a
        // corner of the movie.
        if (!(clamped == m_ptGuide)) {
            m_ptGuide = clamped;
            viewport()->update();
        }
        return true;
    }
    // A drag that began off the edges shows the arrow even when it passes over one, since pressing
    // there can no longer grab it.
    const int edge = buttonDown ? kCropNone : HitTestCropEdge(m_crop, offset, p);
    const Qt::CursorShape shape = edge == kCropTop || edge == kCropBottom ? Qt::SizeVerCursor
        : edge == kCropLeft || edge == kCropRight                         ? Qt::SizeHorCursor
                                                                          : Qt::ArrowCursor;
    viewport()->setCursor(shape);
    return true;
}

bool CCamView::cropMouseRelease(Point p)
{
    if (m_core.scene != kSceneCrop || !m_core.IsReady())
        return false;
    if (m_nCropEdge == kCropNone)
        return true;
    const Point offset = MovieClientOffset(GetScrollPosition());
    m_ptGuide = ClampToMovie(p, offset, m_core.document()->canvas_rect.size());
    // The crop rectangle changes only on release; while dragging, only the guide moves. The old
    // rectangle is kept so that the repaint band can be worked out from both, and the edge must
    // not be reset before that.
    const Rect before = m_crop;
    m_crop = MoveCropEdge(m_crop, m_nCropEdge, offset, m_ptGuide);
    const Rect band = CropEdgeRepaintBand(before, m_crop, m_nCropEdge, offset, clientSize());
    m_nCropEdge = kCropNone;
    // The guide line lay on the edge's new place, inside the band.
    viewport()->update(QRect(band.left, band.top, band.width(), band.height()));
    return true;
}

void CCamView::paintCropGuide(QPainter& painter)
{
    if (m_core.scene != kSceneCrop || m_nCropEdge == kCropNone)
        return;
    painter.save();
    // This mode inverts the pixels underneath, so black turns white and the line shows on dark and
    // light pictures alike; the pen's colour does not matter. The save and restore keep the mode
    // from affecting later painting.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 1));
    if (m_nCropEdge == kCropTop || m_nCropEdge == kCropBottom)
        painter.drawLine(0, m_ptGuide.y, viewport()->width(), m_ptGuide.y);
    else
        painter.drawLine(m_ptGuide.x, 0, m_ptGuide.x, viewport()->height());
    painter.restore();
}

} // namespace kv

/*
 * Carries mouse input from Qt to the canvas buffer and the buffer's picture back to the screen.
 * Repaint only schedules a paint; paintEvent then has the buffer draw and copies the result into
 * m_shown, which is kept between paints.
 */
#include "dialogs/widgets/path_editor/canvas_wnd.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv {

CCanvasWnd::CCanvasWnd(QWidget* parent)
    : QWidget(parent)
{
    // The picture covers the whole window: no background to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is down.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

// An empty rect means the whole window. Calls made before the next paint are merged into one by
// update().
void CCanvasWnd::Repaint(const std::optional<Rect>& rect)
{
    if (rect)
        update(QRect(rect->left, rect->top, rect->width(), rect->height()));
    else
        update();
}

void CCanvasWnd::HoldMouse(bool)
{
    // Qt sends the mouse to the window a button went down in until that
    // button comes up, wherever the pointer goes.
}

void CCanvasWnd::paintEvent(QPaintEvent*)
{
    // When Paint returns false, the copy in m_shown from an earlier paint is drawn again.
    if (m_canvas.Paint()) {
        const Dib* picture = m_canvas.picture();
        // Without a picture m_shown becomes a null image of height 0, so the copy loop does not
        // run.
        m_shown = picture ? QImage(picture->width(), picture->height(), QImage::Format_RGB32) : QImage();
        for (int y = 0; y < m_shown.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_shown.scanLine(y));
            // Format_RGB32 wants the top byte set: a pixel 0x00112233 is stored as 0xFF112233.
            for (int x = 0; x < m_shown.width(); ++x)
                line[x] = 0xFF000000u | picture->pixel(x, y);
        }
    }
    QPainter p(this);
    // The opaque-paint attribute obliges this method to fill each pixel, including those the
    // picture does not reach.
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, m_shown);
}

void CCanvasWnd::resizeEvent(QResizeEvent*)
{
    m_canvas.ResizeBuffer(width(), height());
}

void CCanvasWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_canvas.LeftPress(at.x(), at.y());
    else if (event->button() == Qt::RightButton)
        m_canvas.RightPress(at.x(), at.y());
}

void CCanvasWnd::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_canvas.LeftRelease(at.x(), at.y());
    else if (event->button() == Qt::RightButton)
        m_canvas.RightRelease(at.x(), at.y());
}

void CCanvasWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_canvas.MouseMoveTo(at.x(), at.y());
}

} // namespace kv

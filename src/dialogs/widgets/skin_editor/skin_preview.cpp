/*
 * Paints a skin's picture with its frame, text and arrow rectangles on top and reports left clicks
 * through a handler. SetSkin converts the picture once, while the rectangles are read from the
 * skin at every paint; changed rectangles therefore need only update(), but changed pixels need
 * SetSkin again. The skin is held by pointer, so it must stay alive until another one, or null, is
 * set. The picture is drawn unscaled at the origin, which makes widget coordinates and picture
 * coordinates the same.
 */
#include "dialogs/widgets/skin_editor/skin_preview.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace kv {

namespace {

// Sorts the edges, so a rectangle with swapped corners still draws. Right and bottom count as
// exclusive, but this QRect constructor takes the last point inside: left 10 and right 30 give
// columns 10 to 29, a width of 20.
QRect qRectOf(const Rect& r)
{
    return QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
        QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
}

} // namespace

SkinPreview::SkinPreview(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(240, 160);
}

void SkinPreview::SetSkin(const DimBg* skin)
{
    m_skin = skin;
    m_picture = QImage();
    if (skin) {
        if (SurfacePtr s = skin->LoadImage()) {
            m_picture = QImage(s->width(), s->height(), QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < s->height(); ++y) {
                const uint8_t* src = s->row(y);
                auto* dst = reinterpret_cast<QRgb*>(m_picture.scanLine(y));
                // The four bytes of a pixel are taken as red, green, blue and alpha without any
                // multiplication, so the premultiplied target format counts on colours already
                // multiplied by their alpha.
                for (int x = 0; x < s->width(); ++x, src += 4)
                    dst[x] = qRgba(src[0], src[1], src[2], src[3]);
            }
        }
    }
    // Leaves 20 pixels beyond the picture, but never goes below 240 by 160: a 300-pixel-wide
    // picture asks for 320, and no picture (width 0) for 240.
    setMinimumSize(std::max(240, m_picture.width() + 20), std::max(160, m_picture.height() + 20));
    update();
}

void SkinPreview::SetCrossCursor(bool cross)
{
    setCursor(cross ? Qt::CrossCursor : Qt::ArrowCursor);
}

void SkinPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(200, 200, 200));
    if (!m_picture.isNull())
        p.drawImage(0, 0, m_picture);
    if (!m_skin)
        return;
    const DimBg& s = *m_skin;
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(0, 0, 255));
    p.drawRect(qRectOf(s.bg0));
    p.setPen(QColor(255, 0, 0));
    // The text rectangle is stored as an offset for each edge of bg1. With bg1 from 10 to 110 and
    // offsets of 4 and -6, it reaches from 14 to 104.
    p.drawRect(qRectOf({ s.bg1.left + s.textOff.left, s.bg1.top + s.textOff.top,
        s.bg1.right + s.textOff.right, s.bg1.bottom + s.textOff.bottom }));
    p.setPen(QColor(0, 255, 0));
    // Drawn after the text rectangle, so green covers red where the two coincide.
    p.drawRect(qRectOf(s.bg1));
    p.setPen(QColor(0, 0, 255));
    for (int side : { ARROW_BOTTOM, ARROW_TOP, ARROW_LEFT, ARROW_RIGHT })
        for (int v = 0; v < 2; ++v) {
            const Rect& r = s.Side(side).rects[size_t(v)];
            const int place = s.Side(side).places[size_t(v)];
            // The rectangle is drawn sorted, but the place lines below use its edges as stored.
            p.drawRect(qRectOf(r));
            // The place: a line as long as it, 5 pixels outside the rectangle.
            switch (side) {
            // Each place is measured from one edge of the rectangle: upwards from the bottom for a
            // bottom arrow, downwards from the top for a top arrow, to the right from the left
            // edge for a left arrow, and to the left from the right edge for a right arrow.
            case ARROW_BOTTOM:
                p.drawLine(r.right + 5, r.bottom - place, r.right + 5, r.bottom);
                break;
            case ARROW_TOP:
                p.drawLine(r.right + 5, r.top, r.right + 5, r.top + place);
                break;
            case ARROW_LEFT:
                p.drawLine(r.left, r.top - 5, r.left + place, r.top - 5);
                break;
            default:
                p.drawLine(r.right, r.top - 5, r.right - place, r.top - 5);
                break;
            }
        }
}

void SkinPreview::mouseReleaseEvent(QMouseEvent* event)
{
    // Without a handler the click is ignored, as calling an empty std::function would throw.
    if (event->button() == Qt::LeftButton && m_onClick) {
        const QPoint at = event->position().toPoint();
        m_onClick({ at.x(), at.y() });
    }
}

} // namespace kv

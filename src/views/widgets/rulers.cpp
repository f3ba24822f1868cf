/*
 * Draws a ruler from three stored values: the origin, the marker and the zoom. The setters drop
 * unchanged values, store new ones and ask for a repaint, of the whole ruler when the scale shifts
 * or of two one-pixel strips when the marker alone moves. Each repaint lays the scale down first
 * and then inverts the marker line over it, so the order in paintEvent matters.
 */
#include "views/widgets/rulers.h"

#include "views/ruler_scale.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace kv {

namespace {

// Integer division rounds down: a channel of 241 at 70 percent gives 168. The alpha of the source
// colour is dropped.
QColor Scaled(const QColor& c, int percent)
{
    return QColor(c.red() * percent / 100, c.green() * percent / 100, c.blue() * percent / 100);
}

// The ruler's background: the button face mixed 30:70 with a warm white.
QColor Background(const QColor& face)
{
    // A face of (240, 240, 240) gives (247, 244, 243): red is (7200 + 17500) / 100, the others are
    // rounded down.
    return QColor((face.red() * 30 + 250 * 70) / 100, (face.green() * 30 + 247 * 70) / 100,
        (face.blue() * 30 + 245 * 70) / 100);
}

} // namespace

CRuber::CRuber(bool horizontal, QWidget* parent)
    : QWidget(parent)
    , m_horizontal(horizontal)
{
    setObjectName(horizontal ? QStringLiteral("horizontalRuler") : QStringLiteral("verticalRuler"));
    // Qt no longer clears the widget before painting, so paintScale has to fill the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CRuber::SetMarker(int origin, int marker)
{
    if (origin == m_origin && marker == m_marker)
        return;
    // A new origin shifts every tick and label, so the full repaint also takes care of the marker.
    if (origin != m_origin) {
        m_origin = origin;
        m_marker = marker;
        update();
        return;
    }
    // The old strip is repainted to wipe the line, the new one to show it. With no marker yet (-1)
    // the old strip lies outside the widget.
    update(markerRect(m_marker));
    m_marker = marker;
    update(markerRect(m_marker));
}

void CRuber::SetZoom(int zoom)
{
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    update();
}

QRect CRuber::markerRect(int marker) const
{
    return m_horizontal ? QRect(marker, 0, 1, height()) : QRect(0, marker, width(), 1);
}

void CRuber::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintScale(painter);
    paintMarker(painter);
}

void CRuber::paintScale(QPainter& painter)
{
    const QColor face = palette().color(QPalette::Button);
    const QPen border(Scaled(face, 70), 1);
    const QColor text = Scaled(face, 50);
    const QBrush background(Background(face));
    const int W = width();
    const int H = height();
    painter.setPen(border);
    painter.setBrush(background);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(m_horizontal ? 14 : 12);
    font.setWeight(QFont::Normal);
    painter.setFont(font);

    if (m_horizontal) {
        // The body and the corner square above the vertical ruler.
        painter.drawRect(QRect(QPoint(H, -2), QPoint(W + 1, H - 1)));
        painter.drawRect(QRect(QPoint(-2, -2), QPoint(H, H - 1)));
        painter.save();
        // Keeps ticks and labels near the left end out of the corner square, which is as wide as
        // the ruler is high.
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(0, 0, H, H)));
        for (const RulerMark& mark : RulerMarks(m_origin, W, m_zoom)) {
            const int x = mark.position;
            painter.setPen(border);
            // In a ruler 16 pixels high a major tick starts at 0, a middle one at 8 and a minor
            // one at 12; all run to the bottom edge.
            painter.drawLine(x, mark.major ? 0 : mark.middle ? H / 2 : 3 * H / 4, x, H);
            if (!mark.major)
                continue;
            painter.setPen(text);
            painter.drawText(QPoint(x + 2, painter.fontMetrics().ascent()), QString::number(mark.value));
        }
        painter.restore();
        return;
    }

    painter.drawRect(QRect(QPoint(-2, -2), QPoint(W - 1, H + 1)));
    for (const RulerMark& mark : RulerMarks(m_origin, H, m_zoom)) {
        const int y = mark.position;
        painter.setPen(border);
        painter.drawLine(mark.major ? 0 : mark.middle ? W / 2 : 3 * W / 4, y, W, y);
        if (!mark.major)
            continue;
        // The label reads upward and ends 2 pixels below the line.
        const QString label = QString::number(mark.value);
        const int textWidth = painter.fontMetrics().horizontalAdvance(label);
        painter.save();
        painter.setPen(text);
        // After the turn the text runs towards smaller y. For a line at y = 100 and a label 20
        // wide it starts at 122 and ends at 102; the ascent as x keeps the glyph tops at the left
        // edge.
        painter.translate(painter.fontMetrics().ascent(), y + 2 + textWidth);
        painter.rotate(-90);
        painter.drawText(QPoint(0, 0), label);
        painter.restore();
    }
}

void CRuber::paintMarker(QPainter& painter)
{
    // A negative marker means that there is no line to show.
    if (m_marker < 0)
        return;
    painter.save();
    // Inverts what the scale has just drawn, so the line shows on background and ticks alike and
    // the pen's colour has no effect.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::black, 1));
    if (m_horizontal)
        painter.drawLine(m_marker, 0, m_marker, height());
    else
        painter.drawLine(0, m_marker, width(), m_marker);
    painter.restore();
}

} // namespace kv

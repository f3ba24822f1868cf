/*
 * Turns grid coordinates into strokes and filled shapes on the caller's painter. Filled shapes go
 * through outlined() and plain strokes through setPen(). The pen, brush and font set along the way
 * stay on the painter afterwards, since nothing here saves or restores its state. A caller that
 * draws a shape of its own after a helper must therefore set the pen and brush it needs.
 */
#include "icon_painter.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace kvtools {

void setPen(QPainter& p, const QColor& c, double width)
{
    QPen pen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
}

void outlined(QPainter& p, const QColor& fill, double width)
{
    setPen(p, ink::outline, width);
    p.setBrush(fill);
}

void box(QPainter& p, const QRectF& r, const QColor& fill)
{
    outlined(p, fill, 1.2);
    p.drawRect(r);
}

void page(QPainter& p, const QRectF& r, const QColor& fill)
{
    // The fold follows the shorter side, so a 14 x 19 sheet gets a fold of 4.2 units.
    const double fold = std::min(r.width(), r.height()) * 0.3;
    QPolygonF sheet;
    sheet << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold)
          << r.bottomRight() << r.bottomLeft();
    outlined(p, fill, 1.2);
    p.drawPolygon(sheet);
    QPolygonF corner;
    corner << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
           << QPointF(r.right(), r.top() + fold);
    // Only the brush changes here; the fold keeps the outline pen of the sheet.
    p.setBrush(ink::lightGrey);
    p.drawPolygon(corner);
}

void textLines(QPainter& p, const QRectF& r, int lines, const QColor& c)
{
    setPen(p, c, 1.2);
    // A single line gets a step of 0, which avoids dividing by zero.
    const double step = lines > 1 ? r.height() / (lines - 1) : 0;
    for (int i = 0; i < lines; ++i) {
        const double y = r.top() + i * step;
        // From three lines on, the last one stops at 60 per cent of the width, like the end of a
        // paragraph.
        const double right = i == lines - 1 && lines > 2 ? r.left() + r.width() * 0.6 : r.right();
        p.drawLine(QPointF(r.left(), y), QPointF(right, y));
    }
}

void triangle(QPainter& p, QPointF tip, double size, bool pointsRight, const QColor& fill)
{
    const double dx = pointsRight ? -size : size;
    QPolygonF t;
    t << tip << QPointF(tip.x() + dx, tip.y() - size * 0.95) << QPointF(tip.x() + dx, tip.y() + size * 0.95);
    outlined(p, fill, 1.2);
    p.drawPolygon(t);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, double width)
{
    setPen(p, c, width);
    p.drawLine(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = 3.5 + width;
    // 2.5 radians is about 143 degrees, so both strokes run back from the tip, about 37 degrees
    // off the shaft.
    for (double side : { 2.5, -2.5 }) {
        const double a = angle + side;
        p.drawLine(to, QPointF(to.x() + head * std::cos(a), to.y() + head * std::sin(a)));
    }
}

void cross(QPainter& p, const QRectF& r, const QColor& c, double width)
{
    setPen(p, c, width);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void colourBar(QPainter& p, const QColor& c)
{
    outlined(p, c, 1.0);
    p.drawRect(QRectF(2.5, 19.5, 19, 3.5));
}

void letter(QPainter& p, const QRectF& r, const QString& text, const QColor& c, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(r.height()));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void magnifier(QPainter& p, bool plus)
{
    setPen(p, ink::outline, 3.0);
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    // The lens comes after the handle so that it covers the handle's inner round cap.
    outlined(p, ink::lightBlue, 1.6);
    p.drawEllipse(QPointF(10, 10), 7, 7);
    setPen(p, ink::outline, 1.8);
    p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    if (plus)
        p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
}

} // namespace kvtools

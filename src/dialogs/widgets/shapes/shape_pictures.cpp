/*
 * Draws the small icons for corner and line types, each on a fresh transparent pixmap.
 */
#include "dialogs/widgets/shapes/shape_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace kv {

namespace {

QPixmap Blank()
{
    QPixmap picture(kShapePictureSize);
    // A new QPixmap has undefined contents, so it must be filled before anything is drawn.
    picture.fill(Qt::transparent);
    return picture;
}

// A filled head with its tip at `tip`, pointing away from `from`.
void ArrowHead(QPainter& painter, QPointF from, QPointF tip)
{
    // The tip and from must differ, as their distance is a divisor. For the line from (3, 3) to
    // (17, 16) the length is about 19.1 and the unit vector (0.73, 0.68), so the base centre lies
    // 6 back from the tip, near (12.6, 11.9), with corners 3 to either side.
    const QPointF d = tip - from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF along = d / length, normal(-along.y(), along.x());
    const QPointF base = tip - along * 6;
    painter.drawPolygon(QPolygonF { tip, base + normal * 3, base - normal * 3 });
}

} // namespace

QPixmap CornerTypePicture(int cornerType)
{
    QPixmap picture = Blank();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0x40, 0x80, 0xFF));
    // The half-pixel edges let the 1-pixel pen cover whole pixels, which keeps straight lines
    // sharp under antialiasing.
    const QRectF box(2.5, 3.5, 15, 12);
    if (cornerType == 1)
        painter.drawRoundedRect(box, 4, 4);
    else
        painter.drawRect(box);
    return picture;
}

QPixmap LineTypePicture(int lineType)
{
    QPixmap picture = Blank();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::black);
    const QPointF top(3, 3), bottom(17, 16);
    painter.drawLine(top, bottom);
    // Type 2 passes this test as well and so gets both heads.
    if (lineType >= 1)
        ArrowHead(painter, top, bottom);
    if (lineType == 2)
        ArrowHead(painter, bottom, top);
    return picture;
}

} // namespace kv

// Small drawing helpers shared by the program's pictures: every toolbar and
// list picture is drawn on a 24 x 24 grid (scaled to the strip's own size),
// with one palette so that all bars look alike on a light toolbar.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>

namespace kvtools {

// The palette of the pictures: dark outlines, one accent per meaning.
namespace ink {
inline const QColor outline { 0x2f, 0x3b, 0x45 };
inline const QColor paper { 0xff, 0xff, 0xff };
inline const QColor blue { 0x1e, 0x6f, 0xd0 };
inline const QColor lightBlue { 0xa9, 0xcf, 0xf5 };
inline const QColor red { 0xd3, 0x2f, 0x2f };
inline const QColor green { 0x2e, 0x8b, 0x3e };
inline const QColor yellow { 0xf4, 0xc4, 0x30 };
inline const QColor orange { 0xef, 0x8a, 0x17 };
inline const QColor grey { 0x78, 0x84, 0x8e };
inline const QColor lightGrey { 0xd5, 0xdb, 0xe0 };
inline const QColor purple { 0x7b, 0x3f, 0xb8 };
} // namespace ink

// Sets a round-capped pen of the given width (grid units) and colour.
void setPen(QPainter& p, const QColor& c, double width = 1.5);
// A filled shape outlined in the dark ink.
void outlined(QPainter& p, const QColor& fill, double width = 1.5);

// Building blocks used by several pictures.
void page(QPainter& p, const QRectF& r, const QColor& fill = ink::paper); // sheet with a folded corner
void textLines(QPainter& p, const QRectF& r, int lines, const QColor& c = ink::grey);
void triangle(QPainter& p, QPointF tip, double size, bool pointsRight, const QColor& fill);
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, double width = 2.0); // line with a head
void cross(QPainter& p, const QRectF& r, const QColor& c, double width = 2.5);
void colourBar(QPainter& p, const QColor& c); // the strip under the colour buttons
void letter(QPainter& p, const QRectF& r, const QString& text, const QColor& c, bool bold = true);
void magnifier(QPainter& p, bool plus);
void box(QPainter& p, const QRectF& r, const QColor& fill); // outlined rectangle

} // namespace kvtools

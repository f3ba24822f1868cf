/*
 * Paints the toolbar and list pictures in grid coordinates and ties each painting function to its
 * place in a strip. toolbarStrips() is the way in: its table gives a file name, a cell size, a
 * flag and the ordered cells, each with an id, a description and a painting function. The
 * functions paint back to front, so a later shape covers an earlier one and the order of calls is
 * part of the picture. Pen and brush carry over from call to call, which is why many functions set
 * them again between a helper and a direct draw call.
 */
#include "picture_table.h"

#include "icon_painter.h"

#include <QPainterPath>
#include <QPolygonF>

namespace kvtools {
namespace {

using namespace ink;

// ---- file ---------------------------------------------------------------

void drawNew(QPainter& p)
{
    // The sheet ends at x 18.5 and y 21.5, so the spark centred on (19, 18) lies across its lower
    // right edge and has to be drawn after it.
    page(p, QRectF(4.5, 2.5, 14, 19));
    setPen(p, orange, 2.0); // a spark for "new"
    p.drawLine(QPointF(19, 14), QPointF(19, 22));
    p.drawLine(QPointF(15, 18), QPointF(23, 18));
}

// The darker back of the folder goes down first; the lighter front then covers its lower part.
// Both rest on the same base line at y 19.5, and the front leans to the right so that the folder
// looks open.
void drawOpen(QPainter& p)
{
    QPolygonF back;
    back << QPointF(2.5, 6) << QPointF(9, 6) << QPointF(11, 8) << QPointF(20, 8) << QPointF(20, 19.5)
         << QPointF(2.5, 19.5);
    outlined(p, QColor(0xd9, 0x9e, 0x1e), 1.2);
    p.drawPolygon(back);
    QPolygonF front;
    front << QPointF(2.5, 19.5) << QPointF(6, 11) << QPointF(22.5, 11) << QPointF(19.5, 19.5);
    outlined(p, yellow, 1.2);
    p.drawPolygon(front);
}

void drawSave(QPainter& p)
{
    QPolygonF disk;
    disk << QPointF(3, 3) << QPointF(18, 3) << QPointF(21, 6) << QPointF(21, 21) << QPointF(3, 21);
    outlined(p, blue, 1.2);
    p.drawPolygon(disk);
    // The shutter starts on the disk's top edge at y 3, and the label below ends on its bottom
    // edge at 13 + 8 = 21.
    box(p, QRectF(7, 3, 9, 6), lightGrey); // shutter
    box(p, QRectF(6, 13, 12, 8), paper); // label
    // Two lines are both drawn at full width, here at y 15.5 and 18.5; the shortened last line
    // needs at least three.
    textLines(p, QRectF(8, 15.5, 8, 3), 2, grey);
}

void drawExportSwf(QPainter& p)
{
    // A film frame with an arrow leaving it.
    box(p, QRectF(2.5, 5.5, 13, 13), QColor(0x45, 0x52, 0x5c));
    // The film holes are too small for an outline, so the pen is switched off. triangle() sets a
    // pen again before the next outlined shape.
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    // Four holes on each side start at y 7, 10, 13 and 16. The last ends at 17.5, inside the
    // frame's lower edge at 18.5.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(4, 7 + i * 3, 1.5, 1.5));
        p.drawRect(QRectF(12.5, 7 + i * 3, 1.5, 1.5));
    }
    triangle(p, QPointF(11, 12), 3.0, true, red);
    // The arrow starts inside the frame, whose right edge is at 15.5, and ends at 22, so it reads
    // as leaving the film.
    arrow(p, QPointF(14, 12), QPointF(22, 12), green, 2.4);
}

void drawExportAvi(QPainter& p)
{
    box(p, QRectF(3.5, 4.5, 17, 15), QColor(0x45, 0x52, 0x5c));
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    // Holes of 2 units at a pitch of 3.5 start at y 6.5, 10, 13.5 and 17; the last ends at 19,
    // half a unit above the frame's edge.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(5, 6.5 + i * 3.5, 2, 2));
        p.drawRect(QRectF(17, 6.5 + i * 3.5, 2, 2));
    }
    // This panel covers the middle of the film between the two rows of holes, and the play mark
    // goes on top of it.
    box(p, QRectF(8.5, 7, 7, 10), lightBlue);
    triangle(p, QPointF(14, 12), 2.6, true, blue);
}

// ---- edit ---------------------------------------------------------------

void drawCut(QPainter& p)
{
    // The blades are mirrored about x 12 and cross there at a height of about 9.9. The red finger
    // rings follow, so they lie over the lower blade ends.
    setPen(p, grey, 1.8);
    p.drawLine(QPointF(7, 2.5), QPointF(15.5, 15));
    p.drawLine(QPointF(17, 2.5), QPointF(8.5, 15));
    outlined(p, red, 1.6);
    // Without a brush the finger rings stay open and show what is behind them.
    p.setBrush(Qt::NoBrush);
    setPen(p, red, 2.0);
    p.drawEllipse(QPointF(7, 18), 3.5, 3.5);
    p.drawEllipse(QPointF(17, 18), 3.5, 3.5);
}

// The second sheet is moved 6 right and 4 down and covers part of the first. Text goes on the
// front sheet alone, since lines on the hidden one would be partly cut off.
void drawCopy(QPainter& p)
{
    page(p, QRectF(3, 2.5, 12, 15));
    page(p, QRectF(9, 6.5, 12, 15));
    textLines(p, QRectF(11.5, 12, 7, 6), 3);
}

// Board, clip and sheet are stacked in this order. The sheet reaches past the board on the right,
// 21.5 against 17.5, so it stands out as a separate thing.
void drawPaste(QPainter& p)
{
    box(p, QRectF(3.5, 4.5, 14, 17), QColor(0xc6, 0x8b, 0x4b));
    box(p, QRectF(7.5, 2.5, 6, 4), lightGrey);
    page(p, QRectF(10.5, 9.5, 11, 12.5));
    textLines(p, QRectF(12.5, 14, 6, 5), 3);
}

void drawDelete(QPainter& p)
{
    cross(p, QRectF(5, 5, 14, 14), red, 3.5);
}

void drawUndo(QPainter& p)
{
    setPen(p, blue, 2.6);
    QPainterPath curve;
    curve.moveTo(6, 10);
    curve.cubicTo(12, 3.5, 22, 7, 20, 15);
    curve.cubicTo(19, 19, 15, 20.5, 12, 20.5);
    // Qt fills an open path as if it were closed, so a brush left over from earlier would turn the
    // curve into a solid patch.
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    QPolygonF head;
    // The curve begins at (6, 10), which lies inside this triangle, so the head painted afterwards
    // hides the start of the stroke.
    head << QPointF(2.5, 12.5) << QPointF(4, 4) << QPointF(11, 8.5);
    outlined(p, blue, 1.0);
    p.drawPolygon(head);
}

void drawProperties(QPainter& p)
{
    page(p, QRectF(3.5, 2.5, 14, 19));
    // Four lines over a height of 10 are 10 / 3, or about 3.3 units, apart, and the last is 4.8
    // units long instead of 8.
    textLines(p, QRectF(6, 7, 8, 10), 4);
    // a pencil across the sheet's corner
    setPen(p, ink::outline, 4.2);
    p.drawLine(QPointF(12, 21), QPointF(21, 12));
    // The narrower orange stroke on the dark one leaves a rim of (4.2 - 2.4) / 2 = 0.9 units on
    // each side, which serves as the pencil's outline.
    setPen(p, orange, 2.4);
    p.drawLine(QPointF(12.4, 20.6), QPointF(20.6, 12.4));
}

void drawZoomIn(QPainter& p)
{
    magnifier(p, true);
}
void drawZoomOut(QPainter& p)
{
    magnifier(p, false);
}

// ---- play ---------------------------------------------------------------

void drawPlay(QPainter& p)
{
    // With the tip at x 20 and a size of 10.5 the base is at x 9.5, and the triangle spans about y
    // 2 to 22.
    triangle(p, QPointF(20, 12), 10.5, true, green);
}

void drawPause(QPainter& p)
{
    box(p, QRectF(6, 4.5, 4.5, 15), blue);
    box(p, QRectF(13.5, 4.5, 4.5, 15), blue);
}

// Passing false turns the triangles to the left, with each base to the right of its tip. The first
// runs from x 7.5 to 14.5 and the second from 14 to 21, so they overlap by half a unit and read as
// one double mark.
void drawBeginning(QPainter& p)
{
    box(p, QRectF(3.5, 5, 3, 14), blue);
    triangle(p, QPointF(7.5, 12), 7.0, false, blue);
    triangle(p, QPointF(14, 12), 7.0, false, blue);
}

// Mirror image of drawBeginning(): the triangles end at x 10 and 16.5, and the bar starts one unit
// after the second tip.
void drawEnd(QPainter& p)
{
    triangle(p, QPointF(10, 12), 7.0, true, blue);
    triangle(p, QPointF(16.5, 12), 7.0, true, blue);
    box(p, QRectF(17.5, 5, 3, 14), blue);
}

// One triangle and a bar mark a single step, where the beginning and end pictures use two
// triangles. The bar stands 1.5 units beyond the tip at x 15.
void drawStepForward(QPainter& p)
{
    triangle(p, QPointF(15, 12), 8.0, true, blue);
    box(p, QRectF(16.5, 4.5, 3, 15), blue);
}

// Mirrored counterpart of drawStepForward(), with the bar's right edge at 7.5 and the tip at x 9,
// so the gap is again 1.5 units.
void drawStepBackward(QPainter& p)
{
    box(p, QRectF(4.5, 4.5, 3, 15), blue);
    triangle(p, QPointF(9, 12), 8.0, false, blue);
}

// Used on its own in the sound list and as the base of drawDub(), so a change here shows in both
// pictures.
void drawMicrophone(QPainter& p)
{
    outlined(p, grey, 1.3);
    p.drawRoundedRect(QRectF(8.5, 2.5, 7, 12), 3.5, 3.5);
    setPen(p, ink::outline, 1.6);
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at
    // 180 and sweeping another 180 gives the lower half, a cup under the capsule whose lowest
    // point, y 18, is where the stand begins.
    p.drawArc(QRectF(5.5, 6, 13, 12), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12, 18), QPointF(12, 21.5));
    p.drawLine(QPointF(8, 21.5), QPointF(16, 21.5));
}

void drawDub(QPainter& p)
{
    drawMicrophone(p);
    outlined(p, red, 1.0);
    // The light reaches left to 16.5, which keeps it clear of the capsule's edge at 15.5.
    p.drawEllipse(QPointF(19.5, 5), 3, 3); // recording light
}

// ---- colours and lines --------------------------------------------------

void drawLineColour(QPainter& p)
{
    // As with the pencil in drawProperties(), a wide dark stroke under a narrower coloured one
    // makes the body and its outline. The thin stroke added last is the point.
    setPen(p, ink::outline, 4.0);
    p.drawLine(QPointF(6, 16), QPointF(17, 5));
    setPen(p, yellow, 2.2);
    p.drawLine(QPointF(6.4, 15.6), QPointF(16.6, 5.4));
    setPen(p, ink::outline, 1.4);
    p.drawLine(QPointF(4, 18), QPointF(6, 16));
    colourBar(p, blue);
}

void drawFillColour(QPainter& p)
{
    QPolygonF bucket;
    bucket << QPointF(4, 9) << QPointF(11, 2.5) << QPointF(18, 9) << QPointF(11, 16);
    outlined(p, lightGrey, 1.3);
    p.drawPolygon(bucket);
    outlined(p, red, 1.0);
    // Two curves lead from the top point down to (19.5, 16) and back to the start, which closes
    // the drop so that its outline has no gap.
    QPainterPath drop;
    drop.moveTo(19, 10);
    drop.cubicTo(21.5, 13.5, 21.5, 16, 19.5, 16);
    drop.cubicTo(17.5, 16, 17.5, 13.5, 19, 10);
    p.drawPath(drop);
    // The bar has the same red as the drop, so the two read as one colour.
    colourBar(p, red);
}

void drawTextColour(QPainter& p)
{
    // The letter's box ends at y 19, just above the colour bar at 19.5. Its height also sets the
    // font size, here 19 pixels before the painter's scaling.
    letter(p, QRectF(2, 0, 20, 19), QStringLiteral("A"), ink::outline);
    colourBar(p, green);
}

void drawLineWidth(QPainter& p)
{
    // The widths grow by 1.2 from line to line: 1.0, 2.2, 3.4 and 4.6. The 5-unit pitch leaves a
    // gap even between the two thickest lines.
    for (int i = 0; i < 4; ++i) {
        setPen(p, ink::outline, 1.0 + i * 1.2);
        p.drawLine(QPointF(4, 4.5 + i * 5), QPointF(20, 4.5 + i * 5));
    }
}

void drawAbout(QPainter& p)
{
    outlined(p, blue, 1.2);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    // The letter is paper-coloured and must follow the disc, which would otherwise cover it.
    letter(p, QRectF(6, 3.5, 12, 16), QStringLiteral("i"), paper);
}

// ---- insert tools -------------------------------------------------------

void drawSelect(QPainter& p)
{
    // The outline starts at the tip and goes down the left side, round the tail and back along the
    // right; drawPolygon() closes the last edge.
    QPolygonF pointer;
    pointer << QPointF(6, 2.5) << QPointF(6, 19) << QPointF(10, 15) << QPointF(13, 21.5)
            << QPointF(15.5, 20.5) << QPointF(12.5, 14) << QPointF(18, 14);
    outlined(p, paper, 1.3);
    p.drawPolygon(pointer);
}

// Shared body of both note pictures. It leaves the outline pen and the fill brush on the painter.
void balloon(QPainter& p, const QColor& fill)
{
    QPainterPath b;
    b.addRoundedRect(QRectF(2.5, 3.5, 19, 13), 3, 3);
    QPolygonF tail;
    tail << QPointF(7, 16) << QPointF(5, 21.5) << QPointF(12, 16);
    b.addPolygon(tail);
    outlined(p, fill, 1.3);
    // The tail begins at y 16 and the body ends at 16.5, so they overlap. simplified() merges them
    // into one shape; otherwise an outline would run across the joint, and the default odd-even
    // rule would leave the overlap unfilled.
    p.drawPath(b.simplified());
}

void drawNote(QPainter& p)
{
    balloon(p, QColor(0xff, 0xef, 0x8a));
    textLines(p, QRectF(6, 7.5, 12, 5), 2, ink::outline);
}

void drawColourfulNote(QPainter& p)
{
    // The gradient's end points are in the same coordinates as the shapes, so the colours run from
    // upper left to lower right across the balloon whatever the scale.
    QLinearGradient g(QPointF(2, 4), QPointF(22, 16));
    g.setColorAt(0, QColor(0xff, 0x8a, 0x80));
    g.setColorAt(0.5, QColor(0xff, 0xe0, 0x66));
    g.setColorAt(1, QColor(0x80, 0xd8, 0xff));
    // The plain balloon supplies the outline and the tail. Its fill equals the gradient's middle
    // colour, so the tail matches the body painted over it.
    balloon(p, QColor(0xff, 0xe0, 0x66));
    QPainterPath inner;
    // One unit smaller than the body on each side, so the gradient does not cover the outline;
    // fillPath() draws no outline of its own.
    inner.addRoundedRect(QRectF(3.5, 4.5, 17, 11), 2, 2);
    p.fillPath(inner, g);
    textLines(p, QRectF(6, 7.5, 12, 5), 2, ink::outline);
}

void drawButton(QPainter& p)
{
    QLinearGradient g(QPointF(0, 6), QPointF(0, 18));
    g.setColorAt(0, paper);
    g.setColorAt(1, lightGrey);
    outlined(p, Qt::white, 1.3);
    // The gradient replaces the white brush, while the outline pen set by the call before stays in
    // use.
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 6, 21, 12), 3.5, 3.5);
    letter(p, QRectF(2, 7, 20, 10), QStringLiteral("OK"), ink::outline);
}

void drawLine(QPainter& p)
{
    setPen(p, ink::outline, 2.4);
    p.drawLine(QPointF(4, 20), QPointF(20, 4));
    // The handles are 4 x 4 squares centred on the line's ends, (4, 20) and (20, 4), and cover its
    // round caps.
    outlined(p, blue, 1.0);
    p.drawRect(QRectF(2, 18, 4, 4));
    p.drawRect(QRectF(18, 2, 4, 4));
}

void drawRectangle(QPainter& p)
{
    box(p, QRectF(3.5, 5.5, 17, 13), lightBlue);
}

void drawEllipse(QPainter& p)
{
    outlined(p, QColor(0xb9, 0xe4, 0xc0), 1.3);
    p.drawEllipse(QRectF(2.5, 5, 19, 14));
}

void drawText(QPainter& p)
{
    letter(p, QRectF(1, 1, 22, 22), QStringLiteral("A"), ink::outline);
}

void drawTextField(QPainter& p)
{
    box(p, QRectF(2.5, 6.5, 19, 11), paper);
    // The three strokes form a text cursor at the left of the box: a stem from y 9 to 15 with a
    // 3-unit bar centred on each end.
    setPen(p, ink::outline, 1.4);
    p.drawLine(QPointF(8, 9), QPointF(8, 15));
    p.drawLine(QPointF(6.5, 9), QPointF(9.5, 9));
    p.drawLine(QPointF(6.5, 15), QPointF(9.5, 15));
}

void drawSound(QPainter& p)
{
    QPolygonF speaker;
    speaker << QPointF(3, 9) << QPointF(7, 9) << QPointF(12, 4.5) << QPointF(12, 19.5) << QPointF(7, 15)
            << QPointF(3, 15);
    outlined(p, grey, 1.3);
    p.drawPolygon(speaker);
    setPen(p, blue, 1.6);
    p.setBrush(Qt::NoBrush);
    // Starting 60 degrees below three o'clock and sweeping 120 degrees gives a wave that opens
    // evenly up and down. The arcs reach x 16 and 20, and both are centred on y 12 like the
    // speaker.
    p.drawArc(QRectF(9, 7.5, 7, 9), -60 * 16, 120 * 16);
    p.drawArc(QRectF(8, 4, 12, 16), -60 * 16, 120 * 16);
}

void drawImage(QPainter& p)
{
    box(p, QRectF(2.5, 4.5, 19, 15), QColor(0xcf, 0xe8, 0xff));
    // The hills stand on y 19, half a unit above the picture's lower edge, so the frame stays
    // visible under them.
    QPolygonF hills;
    hills << QPointF(3, 19) << QPointF(9, 11) << QPointF(13, 16) << QPointF(16, 13) << QPointF(21, 19);
    outlined(p, green, 1.0);
    p.drawPolygon(hills);
    outlined(p, yellow, 1.0);
    p.drawEllipse(QPointF(16.5, 8.5), 2, 2);
}

void drawGroup(QPainter& p)
{
    letter(p, QRectF(1, 1, 22, 22), QStringLiteral("G"), ink::outline);
}

// ---- layers -------------------------------------------------------------

void layers(QPainter& p, int highlighted)
{
    // Three flat sheets are stacked from top to bottom at y 5, 10 and 15. Each is 6 units high, so
    // it covers one unit of the sheet above. Index 0 is the top sheet, and an index outside 0 to 2
    // would leave all three grey.
    for (int i = 0; i < 3; ++i) {
        QPolygonF sheet;
        const double y = 5 + i * 5;
        sheet << QPointF(2.5, y + 3) << QPointF(9, y) << QPointF(15.5, y + 3) << QPointF(9, y + 6);
        outlined(p, i == highlighted ? blue : lightGrey, 1.1);
        p.drawPolygon(sheet);
    }
}

// The middle sheet is highlighted as the one that moves. The arrow stands at x 20, clear of the
// sheets, which end at 15.5.
void drawUp(QPainter& p)
{
    layers(p, 1);
    arrow(p, QPointF(20, 19), QPointF(20, 5), green, 2.2);
}

void drawDown(QPainter& p)
{
    layers(p, 1);
    arrow(p, QPointF(20, 5), QPointF(20, 19), green, 2.2);
}

// The highlighted sheet is already the top one, showing the result of the move. The bar at y 3
// marks the limit, and the arrow stops 3.5 units short of it so that the head stays readable.
void drawTop(QPainter& p)
{
    layers(p, 0);
    setPen(p, green, 2.2);
    p.drawLine(QPointF(17, 3), QPointF(23, 3));
    arrow(p, QPointF(20, 20), QPointF(20, 6.5), green, 2.2);
}

void drawBottom(QPainter& p)
{
    layers(p, 2);
    setPen(p, green, 2.2);
    p.drawLine(QPointF(17, 21.5), QPointF(23, 21.5));
    arrow(p, QPointF(20, 4), QPointF(20, 18), green, 2.2);
}

void drawTimelineFold(QPainter& p)
{
    box(p, QRectF(2.5, 4.5, 19, 15), paper);
    outlined(p, lightBlue, 1.0);
    // The header shares the box's left, top and right edges, so it is drawn over the box as its
    // upper 4 units.
    p.drawRect(QRectF(2.5, 4.5, 19, 4));
    setPen(p, grey, 1.2);
    // Six ticks, at x 5, 8, 11, 14, 17 and 20, all inside the box, which ends at 21.5.
    for (int x = 5; x < 21; x += 3)
        p.drawLine(QPointF(x, 11), QPointF(x, 13));
    triangle(p, QPointF(12, 18.5), 3.0, false, blue);
    // triangle() knows only left and right, so the painter is turned instead. The two translations
    // make (12, 16.5) the pivot: the tip given as (12, 14.5) lands on (14, 16.5), and a triangle
    // pointing right points down. The saved state keeps the turn from reaching later drawing.
    p.save();
    p.translate(12, 16.5);
    p.rotate(90);
    p.translate(-12, -16.5);
    triangle(p, QPointF(12, 14.5), 2.5, true, blue);
    p.restore();
}

// ---- alignment ----------------------------------------------------------

void alignBars(QPainter& p, bool horizontal, double a1, double a2)
{
    // Two bars placed so that their edges or centres meet the guide line.
    if (horizontal) {
        // a1 and a2 are the left edges of bars 12 and 8 units long; in the other branch they are
        // top edges. To share a centre at 12 the bars start at 12 - 6 = 6 and 12 - 4 = 8, and to
        // end together at 20 they start at 8 and 12.
        box(p, QRectF(a1, 5, 12, 5), lightBlue);
        box(p, QRectF(a2, 14, 8, 5), blue);
    } else {
        box(p, QRectF(5, a1, 5, 12), lightBlue);
        box(p, QRectF(14, a2, 5, 8), blue);
    }
}

// Drawn after the bars so that the red line stays visible where it crosses them. Its direction is
// at right angles to the bars: horizontal bars take a vertical guide.
void guide(QPainter& p, bool vertical, double at)
{
    setPen(p, red, 1.6);
    if (vertical)
        p.drawLine(QPointF(at, 2), QPointF(at, 22));
    else
        p.drawLine(QPointF(2, at), QPointF(22, at));
}

// Both bars start at 4, and the guide at 3.5 touches their outlines from outside.
void drawAlignLeft(QPainter& p)
{
    alignBars(p, true, 4, 4);
    guide(p, true, 3.5);
}

// Starts of 6 and 8 put the middle of both bars at 12, where the guide runs through them.
void drawAlignCentreH(QPainter& p)
{
    alignBars(p, true, 6, 8);
    guide(p, true, 12);
}

// The bars end at 8 + 12 = 20 and 12 + 8 = 20, half a unit before the guide.
void drawAlignRight(QPainter& p)
{
    alignBars(p, true, 8, 12);
    guide(p, true, 20.5);
}

// The three vertical pictures use the same numbers as the horizontal ones with the axes swapped,
// so a changed offset belongs in both sets.
void drawAlignTop(QPainter& p)
{
    alignBars(p, false, 4, 4);
    guide(p, false, 3.5);
}

void drawAlignCentreV(QPainter& p)
{
    alignBars(p, false, 6, 8);
    guide(p, false, 12);
}

void drawAlignBottom(QPainter& p)
{
    alignBars(p, false, 8, 12);
    guide(p, false, 20.5);
}

void drawDistributeH(QPainter& p)
{
    // The boxes start at x 2.5, 10 and 17.5 and are 4 wide, which leaves equal gaps of 3.5.
    for (int i = 0; i < 3; ++i)
        box(p, QRectF(2.5 + i * 7.5, 7, 4, 10), i == 1 ? blue : lightBlue);
    setPen(p, red, 1.2);
    // The line runs from the centre of the first box, 4.5, to the centre of the last, 19.5.
    p.drawLine(QPointF(4.5, 20.5), QPointF(19.5, 20.5));
}

// The same layout as drawDistributeH() turned on its side, with the measuring line to the right of
// the boxes.
void drawDistributeV(QPainter& p)
{
    for (int i = 0; i < 3; ++i)
        box(p, QRectF(7, 2.5 + i * 7.5, 10, 4), i == 1 ? blue : lightBlue);
    setPen(p, red, 1.2);
    p.drawLine(QPointF(20.5, 4.5), QPointF(20.5, 19.5));
}

void drawSameWidth(QPainter& p)
{
    box(p, QRectF(4.5, 3.5, 15, 6), lightBlue);
    box(p, QRectF(4.5, 12.5, 15, 4), blue);
    // arrow() puts a head on one end only, so two arrows from the middle make the double-headed
    // measuring line.
    arrow(p, QPointF(12, 20.5), QPointF(20, 20.5), red, 1.2);
    arrow(p, QPointF(12, 20.5), QPointF(4, 20.5), red, 1.2);
}

void drawSameHeight(QPainter& p)
{
    box(p, QRectF(3.5, 4.5, 6, 15), lightBlue);
    box(p, QRectF(12.5, 4.5, 4, 15), blue);
    // Two arrows back to back again, this time upright and beside the boxes.
    arrow(p, QPointF(20.5, 12), QPointF(20.5, 4), red, 1.2);
    arrow(p, QPointF(20.5, 12), QPointF(20.5, 20), red, 1.2);
}

void drawSameSize(QPainter& p)
{
    // The squares are equal and overlap by one unit, from 11.5 to 12.5, with the blue one in
    // front.
    box(p, QRectF(3.5, 3.5, 9, 9), lightBlue);
    box(p, QRectF(11.5, 11.5, 9, 9), blue);
}

// ---- crop and loading screen -------------------------------------------

void drawCrop(QPainter& p)
{
    // Two right angles, one with its corner at (7, 17) and one at (17, 7), overlap to enclose a
    // square centred on (12, 12). The light area is then placed inside it.
    setPen(p, ink::outline, 2.4);
    p.drawLine(QPointF(7, 2), QPointF(7, 17));
    p.drawLine(QPointF(7, 17), QPointF(22, 17));
    p.drawLine(QPointF(2, 7), QPointF(17, 7));
    p.drawLine(QPointF(17, 7), QPointF(17, 22));
    outlined(p, lightBlue, 0.8);
    p.drawRect(QRectF(8.5, 8.5, 7, 7));
}

void drawCancel(QPainter& p)
{
    cross(p, QRectF(5.5, 5.5, 13, 13), red, 3.5);
}

void drawLoadingScreen(QPainter& p)
{
    box(p, QRectF(2.5, 3.5, 19, 15), paper);
    box(p, QRectF(5, 13, 14, 3), paper);
    // With no outline the filled part of the progress bar stays inside the trough, whose border
    // remains visible. It covers 7.5 of the trough's 14 units, a little over half.
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawRect(QRectF(5.6, 13.6, 7.5, 1.9));
    textLines(p, QRectF(5, 7, 14, 2.5), 2);
    // textLines() leaves a thin grey pen behind, so the stand needs its own. Its legs start on the
    // screen's lower edge at y 18.5 and spread outwards.
    setPen(p, ink::outline, 1.5);
    p.drawLine(QPointF(9, 18.5), QPointF(7, 22));
    p.drawLine(QPointF(15, 18.5), QPointF(17, 22));
}

void drawExitLoadingScreen(QPainter& p)
{
    box(p, QRectF(3.5, 2.5, 11, 19), QColor(0xc6, 0x8b, 0x4b)); // door
    outlined(p, yellow, 0.8);
    p.drawEllipse(QPointF(12, 12.5), 1, 1);
    // The arrow begins on the door at x 10 and passes its right edge at 14.5, so it reads as going
    // out.
    arrow(p, QPointF(10, 12), QPointF(21.5, 12), green, 2.4);
}

// ---- window and help ----------------------------------------------------

void windowFrame(QPainter& p, const QRectF& r)
{
    // The title bar is drawn over the frame with the same left, top and right edges. It is 3.5
    // units high whatever the window's size, so r has to be taller than that.
    box(p, r, paper);
    outlined(p, blue, 1.0);
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 3.5));
}

// Painted from back to front: the second window hides part of the first, and the cross lies over
// the second one's lower right corner.
void drawCloseAll(QPainter& p)
{
    windowFrame(p, QRectF(2.5, 2.5, 13, 11));
    windowFrame(p, QRectF(6.5, 7.5, 13, 11));
    cross(p, QRectF(14, 14, 8, 8), red, 2.6);
}

// Each window is 4 units further right and down than the one before, which leaves the title bars
// of the rear ones in view.
void drawCascade(QPainter& p)
{
    windowFrame(p, QRectF(2.5, 2.5, 12, 10));
    windowFrame(p, QRectF(6.5, 6.5, 12, 10));
    windowFrame(p, QRectF(10.5, 10.5, 11, 10));
}

// Both windows have the same size, and the one-unit gap between y 11.5 and 12.5 keeps them apart.
void drawTile(QPainter& p)
{
    windowFrame(p, QRectF(2.5, 2.5, 19, 9));
    windowFrame(p, QRectF(2.5, 12.5, 19, 9));
}

void drawOptions(QPainter& p)
{
    // A cog: a toothed ring with a hole.
    QPainterPath cog;
    for (int i = 0; i < 8; ++i) {
        // Each tooth is drawn pointing up from the centre and turned by a multiple of 45 degrees.
        // Without the save and restore the moves and turns would add up from tooth to tooth.
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45);
        outlined(p, grey, 1.0);
        p.drawRect(QRectF(-2, -10.5, 4, 5));
        p.restore();
    }
    outlined(p, grey, 1.2);
    // The disc has a radius of 7 while the teeth reach from 5.5 to 10.5, so it hides their inner
    // ends and joins them into one wheel.
    p.drawEllipse(QPointF(12, 12), 7, 7);
    // The hole is a paper-coloured disc and not a transparent opening.
    outlined(p, paper, 1.2);
    p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
}

void drawHelp(QPainter& p)
{
    outlined(p, QColor(0x1e, 0x8e, 0x5a), 1.2);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    letter(p, QRectF(5, 4, 14, 16), QStringLiteral("?"), paper);
}

// ---- list pictures ------------------------------------------------------

void drawEye(QPainter& p)
{
    QPainterPath eye;
    eye.moveTo(2, 12);
    // A quadratic curve gets only halfway to its control point here, so the lids peak at y 7 and
    // 17 and not at 2 and 22. That leaves room for the iris, which spans 8 to 16.
    eye.quadTo(12, 2, 22, 12);
    eye.quadTo(12, 22, 2, 12);
    outlined(p, paper, 1.5);
    p.drawPath(eye);
    outlined(p, blue, 1.0);
    p.drawEllipse(QPointF(12, 12), 4, 4);
    // The pupil is a plain dark dot; an outline would make it larger than its radius of 1.8.
    p.setPen(Qt::NoPen);
    p.setBrush(ink::outline);
    p.drawEllipse(QPointF(12, 12), 1.8, 1.8);
}

void drawPadlock(QPainter& p)
{
    setPen(p, ink::outline, 2.2);
    p.setBrush(Qt::NoBrush);
    // Starting at three o'clock and sweeping 180 degrees gives the upper half, which ends at (7,
    // 8.5) and (17, 8.5). The two lines carry the shackle on down from there.
    p.drawArc(QRectF(7, 2.5, 10, 12), 0, 180 * 16);
    p.drawLine(QPointF(7, 8.5), QPointF(7, 11));
    p.drawLine(QPointF(17, 8.5), QPointF(17, 11));
    // The body starts at y 10.5 and is drawn after the shackle, so it covers the ends that reach
    // to 11.
    box(p, QRectF(4.5, 10.5, 15, 11), yellow);
    setPen(p, ink::outline, 1.8);
    p.drawLine(QPointF(12, 14), QPointF(12, 18));
}

void drawSoundFile(QPainter& p)
{
    page(p, QRectF(4.5, 2.5, 15, 19));
    // a quaver on the page
    setPen(p, blue, 1.6);
    p.drawLine(QPointF(14, 8), QPointF(14, 16));
    p.drawLine(QPointF(14, 8), QPointF(17, 10));
    outlined(p, blue, 1.0);
    // The note head reaches x 14.3, just past the stem at 14, so the two join.
    p.drawEllipse(QPointF(12, 16.5), 2.3, 1.8);
}

} // namespace

// The table is built on the first call and kept until the program ends, so callers may hold on to
// the reference. The order of cells matters: the toolbar strips carry command ids, while the list
// strips have -1 and are told apart by position, as the number at the start of each description
// shows. Several painting functions serve both kinds, such as drawSelect, so changing one alters
// two strips.
const std::vector<Strip>& toolbarStrips()
{
    // Toolbar cells follow the toolbar's buttons from left to right.
    static const std::vector<Strip> strips {
        { "ui3/main_toolbar.png", QSize(22, 22), false,
            {
                { 57600, "New: a sheet with a spark", drawNew },
                { 57601, "Open: an open folder", drawOpen },
                { 57603, "Save: a disk", drawSave },
                { 32772, "Export SWF: a film frame with an arrow out", drawExportSwf },
                { 57635, "Cut: scissors", drawCut },
                { 57634, "Copy: two sheets", drawCopy },
                { 57637, "Paste: a clipboard with a sheet", drawPaste },
                { 206, "Delete: a red cross", drawDelete },
                { 57643, "Undo: an arrow curving back", drawUndo },
                { 207, "Properties: a sheet with a pencil", drawProperties },
                { 160, "Zoom in: a magnifier with a plus", drawZoomIn },
                { 161, "Zoom out: a magnifier with a minus", drawZoomOut },
                { 32779, "Beginning: bar and two triangles to the left", drawBeginning },
                { 32776, "Play: a green triangle", drawPlay },
                { 32777, "Pause: two bars", drawPause },
                { 32780, "End: two triangles to the right and a bar", drawEnd },
                { 800, "Dub: a microphone with a red light", drawDub },
                { 32818, "Line colour: a pencil over the colour bar", drawLineColour },
                { 32819, "Fill colour: a paint bucket over the colour bar", drawFillColour },
                { 32820, "Text colour: the letter A over the colour bar", drawTextColour },
                { 32821, "Line width: four lines of growing width", drawLineWidth },
                { 57664, "About: an i in a blue disc", drawAbout },
            } },
        { "ui3/object_toolbar.png", QSize(24, 24), false,
            {
                { 32795, "Select: a pointer arrow", drawSelect },
                { 32796, "Note: a yellow speech balloon", drawNote },
                { 32797, "Button: an OK push button", drawButton },
                { 32798, "Line: a line with end handles", drawLine },
                { 32801, "Rectangle: a rectangle", drawRectangle },
                { 32800, "Ellipse: an ellipse", drawEllipse },
                { 32803, "Text: the letter A", drawText },
                { 32804, "Sound: a loudspeaker", drawSound },
                { 32806, "Images: a landscape picture", drawImage },
                { 32900, "Text field: a box with a text cursor", drawTextField },
                { 32981, "Colourful note: a balloon in many colours", drawColourfulNote },
            } },
        { "ui3/layer_toolbar.png", QSize(24, 24), false,
            {
                { 195, "Up: layers and an arrow up", drawUp },
                { 196, "Down: layers and an arrow down", drawDown },
                { 197, "Top: layers and an arrow to a top line", drawTop },
                { 198, "Bottom: layers and an arrow to a bottom line", drawBottom },
                { 32782, "Step backward: a bar and a triangle to the left", drawStepBackward },
                { 32781, "Step forward: a triangle to the right and a bar", drawStepForward },
                { 116, "Export AVI: a film frame with a play mark", drawExportAvi },
                { 32872, "Fold the timeline: a timeline with a fold mark", drawTimelineFold },
            } },
        { "ui3/align_toolbar.png", QSize(24, 24), false,
            {
                { 32826, "Align left edges", drawAlignLeft },
                { 32827, "Centre horizontally", drawAlignCentreH },
                { 32828, "Align right edges", drawAlignRight },
                { 32829, "Align top edges", drawAlignTop },
                { 32830, "Centre vertically", drawAlignCentreV },
                { 32831, "Align bottom edges", drawAlignBottom },
                { 32832, "Distribute horizontally", drawDistributeH },
                { 32833, "Distribute vertically", drawDistributeV },
                { 32834, "Same width", drawSameWidth },
                { 32835, "Same height", drawSameHeight },
                { 32836, "Same size", drawSameSize },
            } },
        { "ui3/crop_toolbar.png", QSize(24, 24), false,
            {
                { 118, "Crop: crop marks", drawCrop },
                { 119, "Cancel: a red cross", drawCancel },
            } },
        { "ui3/loading_toolbar.png", QSize(24, 24), false,
            {
                { 32887, "Loading screen dialog: a screen with a progress bar", drawLoadingScreen },
                { 32886, "Exit loading screen: a door and an arrow out", drawExitLoadingScreen },
            } },
        { "ui3/window_menu.png", QSize(24, 24), false,
            {
                { 343, "Close all windows: two windows and a cross", drawCloseAll },
                { 344, "Cascade: three stepped windows", drawCascade },
                { 345, "Tile: two windows one above the other", drawTile },
                { 291, "Options: a cog", drawOptions },
                { 363, "Help: a question mark in a green disc", drawHelp },
            } },
        { "ui3/object_list.png", QSize(18, 18), true,
            {
                { -1, "0 pointer arrow", drawSelect },
                { -1, "1 information balloon", drawNote },
                { -1, "2 OK push button", drawButton },
                { -1, "3 line", drawLine },
                { -1, "4 rectangle", drawRectangle },
                { -1, "5 ellipse", drawEllipse },
                { -1, "6 letter A", drawText },
                { -1, "7 loudspeaker", drawSound },
                { -1, "8 landscape picture", drawImage },
                { -1, "9 text-field box", drawTextField },
                { -1, "10 letter G", drawGroup },
            } },
        { "ui3/visible_locked.png", QSize(17, 15), true,
            {
                { -1, "0 eye", drawEye },
                { -1, "1 padlock", drawPadlock },
            } },
        { "ui3/insert_sound.png", QSize(42, 64), true,
            {
                { -1, "0 microphone (recording source)", drawMicrophone },
                { -1, "1 sound file (file source)", drawSoundFile },
            } },
    };
    return strips;
}

} // namespace kvtools

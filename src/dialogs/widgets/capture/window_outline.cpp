/*
 * Draws a coloured frame over a screen rectangle by filling a top-level window whose mask cuts out
 * the middle.
 */
#include "dialogs/widgets/capture/window_outline.h"

#include <QPainter>
#include <QRegion>

namespace kv {

WindowOutline::WindowOutline(QWidget* owner)
    : QWidget(owner,
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("windowOutline"));
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void WindowOutline::ShowAround(const Rect& area)
{
    // At least one pixel each way, so an empty area still gives a valid window.
    const QRect r(area.left, area.top, std::max(area.width(), 1), std::max(area.height(), 1));
    setGeometry(r);
    // Only the frame itself is part of the window; inside it the picked
    // window stays visible.
    const QRect local(0, 0, r.width(), r.height());
    // For an area of 100 by 60 the hole is 90 by 50, starting at (5, 5). An area 10 pixels or less
    // in either direction leaves no hole and is covered entirely.
    setMask(QRegion(local).subtracted(QRegion(local.adjusted(kWidth, kWidth, -kWidth, -kWidth))));
    show();
    raise();
}

void WindowOutline::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0, 128, 255));
}

} // namespace kv

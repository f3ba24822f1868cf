/*
 * Shows a text for a limited time in a bubble-shaped window. ShowAt moves the wanted rectangle
 * onto the primary screen, reports the bubble's point, cuts the window to shape with a mask and
 * starts the single-shot timer that hides it. paintEvent fills a plain rectangle, and the mask
 * alone gives it the rounded corners and the triangle.
 */
#include "shell/widgets/tip_wnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QScreen>

namespace kv {

Rect KeepTipOnScreen(const Rect& rect, int screenWidth, int screenHeight)
{
    Rect r = rect;
    if (r.right > screenWidth)
        r = r.translated(screenWidth - r.right, 0);
    if (r.top < 0)
        r = r.translated(0, -r.top);
    // Tested last, so the bottom edge wins: on a screen 1080 high, a rectangle 1200 high ends at
    // 1080 and starts at -120.
    if (r.bottom > screenHeight)
        r = r.translated(0, screenHeight - r.bottom);
    return r;
}

namespace {

QRegion RoundedBox(int left, int top, int right, int bottom)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), 10, 10);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

QRegion TipBubbleRegion(int width, int height)
{
    const int tipX = width / 2;
    if (height <= 0) {
        // A rectangle of no height: the point goes up, the box below it.
        const int h = 18 + 40;
        return RoundedBox(0, 18, width, h)
            + QRegion(QPolygon({ { tipX, 0 }, { tipX, 19 }, { tipX + 16, 19 } }));
    }
    // The triangle starts one row above the box's lower edge, so the two overlap and leave no gap
    // in the mask.
    return RoundedBox(0, 0, width, height - 18)
        + QRegion(QPolygon({ { tipX, height }, { tipX, height - 19 }, { tipX + 16, height - 19 } }));
}

CTipWnd::CTipWnd(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(1, 1);
    m_hide.setSingleShot(true);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
}

void CTipWnd::ShowAt(const Rect& rect, Point& tip, int ms)
{
    const QSize screen
        = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    const Rect r = screen.isValid() ? KeepTipOnScreen(rect, screen.width(), screen.height()) : rect;
    tip = Point { r.left + r.width() / 2, r.bottom };
    setGeometry(r.left, r.top, std::max(1, r.width()), std::max(1, r.height()));
    setMask(TipBubbleRegion(r.width(), r.height()));
    show();
    // Starting a running timer restarts it, so a tip shown again gets its full time.
    m_hide.start(ms);
}

void CTipWnd::SetText(const QString& text)
{
    m_text = text;
    update();
}

QSize CTipWnd::GetIdealSize() const
{
    return fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), 0, m_text).size() + QSize(100, 100);
}

void CTipWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xFF, 0xFF, 0xE1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(QRect(5, 5, width() - 10, height() - 10), Qt::AlignLeft | Qt::AlignTop, m_text);
}

} // namespace kv

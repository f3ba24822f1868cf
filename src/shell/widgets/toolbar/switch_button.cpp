/*
 * A single-shot timer tells a click from a hold. A left press starts it; a release that comes
 * first stops it and goes on to QToolButton, which triggers the default action. If the timeout
 * comes first, it opens the menu and sets m_opened, which makes the release handler keep the event
 * from the base class. The next left press clears that flag.
 */
#include "shell/widgets/toolbar/switch_button.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

namespace kv {

CSwitchButton::CSwitchButton(QAction* command, QMenu* menu, QWidget* parent)
    : QToolButton(parent)
    , m_menu(menu)
    , m_hold(new QTimer(this))
{
    m_hold->setSingleShot(true);
    m_hold->setInterval(kHoldMs);
    connect(m_hold, &QTimer::timeout, this, &CSwitchButton::OnHoldTimer);
    SetCommand(command);
    setAutoRaise(true);
}

void CSwitchButton::SetCommand(QAction* command)
{
    if (command && command != defaultAction())
        setDefaultAction(command);
}

void CSwitchButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_held = true;
        m_opened = false;
        m_hold->start();
    }
    QToolButton::mousePressEvent(event);
}

void CSwitchButton::OnHoldTimer()
{
    if (!m_held)
        return;
    m_held = false;
    m_opened = true;
    setDown(false);
    if (m_menu) {
        m_menu->popup(mapToGlobal(rect().bottomLeft()));
        emit menuOpened();
    }
}

void CSwitchButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_held = false;
    m_hold->stop();
    if (m_opened) {
        // The hold opened the menu: this release sends nothing.
        setDown(false);
        event->accept();
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void CSwitchButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    // A small black triangle in the bottom-right corner says the button holds a menu.
    QPainter p(this);
    const QRect r = rect();
    // QRect::right() and bottom() name the last pixel inside, so a button 24 by 24 pixels gives
    // left = top = 13 and a triangle through (14, 16), (21, 16) and (17, 20).
    const int left = r.right() - 9 - 1, top = r.bottom() - 9 - 1;
    const QPolygon arrow({ QPoint(left + 1, top + 3), QPoint(left + 8, top + 3), QPoint(left + 4, top + 7) });
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::ButtonText));
    p.drawPolygon(arrow);
}

} // namespace kv

/*
 * Wraps a system tray icon whose picture a timer can change. SetAnimation starts the timer,
 * NextFrame steps through the stored pictures, and switching off returns to the first one.
 */
#include "shell/widgets/frame_tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace kv {

FrameTrayIcon::FrameTrayIcon(
    const std::vector<QIcon>& frames, const QString& tooltip, QMenu* menu, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_available(QSystemTrayIcon::isSystemTrayAvailable())
{
    for (const QIcon& frame : frames)
        if (!frame.isNull())
            m_frames.push_back(frame);
    m_icon = new QSystemTrayIcon(this);
    m_icon->setToolTip(tooltip);
    if (!m_frames.empty())
        m_icon->setIcon(m_frames.front());
    m_icon->setContextMenu(menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::DoubleClick || !m_menu)
            return;
        // Looks for the first entry that is neither a separator nor a submenu and stops there even
        // if it is disabled. With a separator, a disabled Open and an enabled Exit, a double click
        // does nothing rather than run Exit.
        for (QAction* action : m_menu->actions()) {
            if (action->isSeparator() || action->menu())
                continue;
            if (action->isEnabled())
                action->trigger();
            break;
        }
    });
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, &FrameTrayIcon::NextFrame);
    if (m_available)
        m_icon->show();
}

FrameTrayIcon::~FrameTrayIcon()
{
    m_icon->hide();
}

void FrameTrayIcon::SetAnimation(bool on)
{
    // A single picture has nothing to alternate with, so the timer stays off and animating()
    // remains false.
    if (on && m_frames.size() > 1) {
        m_timer.start();
        return;
    }
    m_timer.stop();
    m_current = 0;
    if (!m_frames.empty())
        m_icon->setIcon(m_frames.front());
}

void FrameTrayIcon::SetTooltip(const QString& tooltip)
{
    m_icon->setToolTip(tooltip);
}

void FrameTrayIcon::ShowBalloon(const QString& title, const QString& text, int timeoutMs)
{
    if (m_available)
        m_icon->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
}

void FrameTrayIcon::NextFrame()
{
    // The timer runs only with two or more pictures, so the divisor is never zero; three pictures
    // go 0, 1, 2, 0.
    m_current = (m_current + 1) % m_frames.size();
    m_icon->setIcon(m_frames[m_current]);
}

} // namespace kv

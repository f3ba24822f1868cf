#include "shell/widgets/on_screen_keeper.h"

#include "shell/frame_rules.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace kv {

OnScreenKeeper::OnScreenKeeper(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

void OnScreenKeeper::Place(const QMargins& frame, bool pin)
{
    if (m_window->isMaximized() || m_window->isFullScreen())
        return;
    std::vector<QRect> screens;
    int working = -1;
    const QScreen* pointerScreen = QGuiApplication::screenAt(QCursor::pos());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen == pointerScreen)
            working = int(screens.size());
        screens.push_back(screen->availableGeometry());
    }
    const QRect inner = m_window->geometry();
    const QRect outer = inner.marginsAdded(frame);
    const QRect placed = FrameOnScreen(outer, screens, working);
    if (pin || placed != outer)
        m_window->setGeometry(placed.marginsRemoved(frame));
}

bool OnScreenKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        // The show event comes before the window goes to the screen: where
        // it is put now, the window manager puts it. The first time the
        // manager chooses the place; later the window comes back where it
        // was, rather than where the manager would place a new window.
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            Place(m_frame, m_shownBefore);
            m_shownBefore = true;
            m_checkWhenExposed = true;
            if (QWindow* handle = m_window->windowHandle()) {
                handle->removeEventFilter(this);
                handle->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Hide && m_window->windowHandle()) {
            const QMargins frame = m_window->windowHandle()->frameMargins();
            if (!frame.isNull())
                m_frame = frame;
        }
    } else if (event->type() == QEvent::Expose && m_checkWhenExposed && watched == m_window->windowHandle()
        && m_window->windowHandle()->isExposed()) {
        // On the screen, with the frame the manager gave it.
        m_checkWhenExposed = false;
        m_frame = m_window->windowHandle()->frameMargins();
        Place(m_frame, false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv

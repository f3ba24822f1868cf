// OnScreenKeeper: brings a top-level window whole onto a screen each time it
// is shown, however the window manager would place it (FrameOnScreen). The
// frame the manager puts around the window is known only once the window is
// on the screen: the window is placed before it shows, with the frame it had
// the last time (none the first time), and checked again as it shows. The
// first time the manager chooses the place; later the window comes back
// where it was. A window the user moves while it shows is left where the
// user puts it; a maximised or full-screen one is not touched. GUI thread
// only.
#pragma once

#include <QMargins>
#include <QObject>

class QWidget;

namespace kv {

class OnScreenKeeper : public QObject {
    Q_OBJECT
public:
    // Watches `window` (a top-level widget), whose child it becomes.
    explicit OnScreenKeeper(QWidget* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the window from its outer rectangle with `frame` around it;
    // `pin`: gives the place to the window system even where it is kept.
    void Place(const QMargins& frame, bool pin);

    QWidget* m_window;
    QMargins m_frame; // the manager's frame, as last seen
    bool m_shownBefore = false;
    bool m_checkWhenExposed = false;
};

} // namespace kv

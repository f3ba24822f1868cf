// CCaptureButton: the selection tool of the capture finish page. In window
// mode the user presses it, drags the pointer over the screen and lets go
// over the window to record; in area mode a click freezes the screen
// (CCaptureRectWnd) and an area is drawn there. What is picked goes to the
// callbacks. GUI thread only.
#pragma once

#include "dialogs/widgets/capture/blinker.h"
#include "dialogs/widgets/capture/capture_rect_wnd.h"
#include "dialogs/widgets/capture/own_windows_aside.h"
#include "platform/geom.h"
#include "platform/screen_windows.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <memory>

namespace kv {

class WindowOutline;

class CCaptureButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Mode { kWindowMode = 0, kAreaMode = 1 };

    struct Callbacks {
        // The window under the pointer during a drag (for its information
        // texts), and the window picked when the button was let go (0 for none).
        std::function<void(ScreenWindowId)> windowFramed;
        std::function<void(ScreenWindowId)> windowPicked;
        // The area handed back: corners as drawn, not normalised.
        std::function<void(int, int, int, int)> areaChosen;
        // Screen rectangle where picking picks nothing (the wizard itself).
        std::function<QRect()> excluded;
        // Asks for the picture of the screen an area is drawn over, which
        // it hands to its argument later (on the GUI thread) or at once;
        // without it, or when it gives a null image, a screenshot; with a
        // reason why there is none, the reason in a message box and no
        // overlay. The tool is disabled while it waits.
        std::function<void(std::function<void(QImage, std::string)>)> screenPicture;
    };

    CCaptureButton(Callbacks callbacks, QWidget* parent);
    ~CCaptureButton() override;

    void SetMode(int mode);
    // In area mode: asks for the screen's picture and shows the overlay
    // over it, as a click on the tool does.
    void AskForArea();
    int mode() const { return m_mode; }
    // The overlay of area mode; null before the first click.
    CCaptureRectWnd* overlay() const { return m_overlay.data(); }
    // The four corners last handed back.
    std::array<int, 4> lastArea() const { return m_lastArea; }
    ScreenWindows* screenWindows() const { return m_windows.get(); }

    // Blinks a frame around the window twice (about 700 ms, on timers) and
    // leaves it unframed.
    void FlashWindowFrame(ScreenWindowId window);
    const Blinker& frameBlinker() const { return m_blinker; }

    QSize sizeHint() const override { return { 33, 32 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetCaptureRect(int x1, int y1, int x2, int y2);
    // Asks for the picture of the screen and shows the overlay over it.
    void TakeScreenPicture(bool hadFocus);
    void ShowOverlay(const QImage& picture);
    void FrameWindow(ScreenWindowId window);

    Callbacks m_callbacks;
    int m_mode = kWindowMode;
    bool m_dragging = false;
    bool m_pressedFace = false;
    ScreenWindowId m_picked = 0;
    ScreenWindowId m_framed = 0;
    std::array<int, 4> m_lastArea {};
    std::unique_ptr<ScreenWindows> m_windows;
    // A child of the button's window, deleted with the button.
    QPointer<CCaptureRectWnd> m_overlay;
    QPointer<WindowOutline> m_outline;
    Blinker m_blinker;
    // The program's windows, aside while an area is chosen.
    OwnWindowsAside m_aside;
};

} // namespace kv

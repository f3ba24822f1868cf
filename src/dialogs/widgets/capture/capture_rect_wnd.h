// CCaptureRectWnd: the frozen screen on which an area is drawn. It covers
// the whole screen with a picture of it taken when it is shown (a
// screenshot, or a Wayland session's screen cast); a drag draws a
// rubber band, which then stays as an AreaControl with eight handles; OK (or
// Esc) hides it and hands the area's corners back. Its coordinates are
// screen coordinates. GUI thread only.
#pragma once

#include "dialogs/capture/area_control.h"
#include "dialogs/widgets/capture/blinker.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace kv {

class SwayWindowKeeper;

class CCaptureRectWnd : public QWidget {
    Q_OBJECT
public:
    // areaChosen gets x1, y1, x2, y2 as stored (not normalised). owner: the
    // window the overlay belongs to (a modal wizard lets its own windows
    // have the pointer).
    CCaptureRectWnd(std::function<void(int, int, int, int)> areaChosen, QWidget* owner);
    ~CCaptureRectWnd() override;

    // Shows picture (of the whole screen) or, when it is null, a new
    // screenshot of the whole screen; the area control keeps the corners of
    // the previous showing (the whole screen the first time).
    void SnapshotAndShow(QImage picture = {});
    const QImage& screenshot() const { return m_screenshot; }

    int state() const { return m_state; }
    AreaControl& areaControl() { return m_area; }
    QPushButton* okButton() const { return m_ok; }
    // The rubber band just let go blinks on timers while its area shows.
    const Blinker& bandBlinker() const { return m_blinker; }
    bool bandShown() const { return m_bandShown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void Accept();
    void ShowLabel(int x1, int y1, int x2, int y2);
    void PlaceOkButton();
    void UpdatePointer(QPoint at);
    // Natively on sway, which centres the overlay on one screen: sway told
    // to put it at the desktop's corner, over every screen, once it shows.
    void PlaceOnSway();

    std::function<void(int, int, int, int)> m_areaChosen;
    AreaControl m_area;
    QImage m_screenshot;
    int m_state = 0; // 0 nothing drawn, 1 drawing a band, 2 an area is shown
    QPoint m_anchor;
    QPoint m_corner { -12, -12 };
    bool m_handleDrag = false;
    bool m_bandShown = false; // the band outline after the button went up
    Blinker m_blinker;
    QLabel* m_label = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_labelFormat;
    std::unique_ptr<SwayWindowKeeper> m_keeper; // natively on sway only
};

} // namespace kv

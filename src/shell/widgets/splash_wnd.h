// The splash window shown over the main frame at start-up.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <filesystem>

namespace kv {

// A borderless window of the picture's size centred on its parent. It closes
// after five seconds, at a click on it, or (through CSplashHot) at any mouse
// press in the program's windows. Closing frees the picture; the object stays
// until its parent goes. GUI thread only.
class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 5000;

    CSplashWnd(const QPixmap& picture, QWidget* parent);

    // Shows the window centred on the parent and starts the timer.
    void Start();
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Centre();

    QPixmap m_picture;
    QBasicTimer m_timer;
};

// Closes the splash window at the mouse-button presses of any window of the
// program (and right or middle button releases), then removes itself.
class CSplashHot : public QObject {
    Q_OBJECT
public:
    explicit CSplashHot(QObject* parent = nullptr);
    void Leave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The splash window of this run, while it exists.
extern QPointer<CSplashWnd> g_pSplashWnd;

// Shows the picture "splash.jpg" of the program folder centred over parent.
// Nothing happens when the picture is missing or unreadable. GUI thread only.
void ShowSplashWindow(QWidget* parent);
// The same with another picture file (tests).
void ShowSplashWindow(QWidget* parent, const std::filesystem::path& picture);

} // namespace kv

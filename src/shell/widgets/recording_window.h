// RecordingWindow: the recording's own small window on a desktop without a
// tray. While a recording is armed, runs or is paused it stays on top
// without taking the keyboard and shows the phase, the time recorded, the
// Start, Pause/Resume and Stop buttons and the hotkeys' names; it sits
// outside the recorded area where a screen has room (recording_window_place.h),
// else as a small strip of time and buttons in a corner. What it shows comes
// from RecordingWindowModel; the buttons call the frame's actions. It looks
// at the recording four times a second while it exists. GUI thread only.
#pragma once

#include "platform/geom.h"
#include "shell/recording/recording_window_model.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace kv {

class SwayWindowKeeper;

class RecordingWindow : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        std::function<RecordingPhase()> phase; // the recording's phase now
        std::function<Rect()> area; // the recorded rectangle, screen pixels
        std::function<QString()> hotkeys; // the hotkeys' names, or why there are none
    };
    struct Actions {
        std::function<void()> start;
        std::function<void()> pauseOrResume;
        std::function<void()> stop;
    };
    RecordingWindow(Sources sources, Actions actions);
    ~RecordingWindow() override;

    // Looks at the recording now: shows and places, updates, or hides.
    void Sync();

    const RecordingWindowModel& model() const { return m_model; }
    bool compact() const { return m_compact; }

private:
    void ShowPhase();
    void ShowTime();
    void Place();
    // Natively on sway: sway told where the window goes; the focus given
    // back when the window took it (as it shows or is clicked), and the
    // window raised when another floating window covers it.
    void KeepPlace();
    void Keep();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    Sources m_sources;
    RecordingWindowModel m_model;
    QTimer m_timer;
    QFrame* m_frame = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_hotkeys = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_stop = nullptr;
    bool m_compact = false;
    QPoint m_dragFrom; // where a drag of the window took it, relative to it
    bool m_desktopMoves = false; // the desktop moves the window in this drag
    std::unique_ptr<SwayWindowKeeper> m_keeper; // natively on sway only
    QPoint m_placedAt; // where Place() put the window
};

} // namespace kv

// OwnWindowsAside: the program's own windows out of the way of a picture of
// the screen. Start takes every window of the program that shows off the
// screen (WindowsAside on X11, SwayWindowsAside natively on sway) and calls
// back once the window system has them off it, never blocking; at once
// where it cannot take them aside (another Wayland desktop), and after a
// few seconds at the latest. PutBack (or the object's end) brings them
// back. GUI thread only.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kv {

class SwayWindowsAside;
class WindowsAside;

class OwnWindowsAside : public QObject {
    Q_OBJECT
public:
    explicit OwnWindowsAside(QObject* parent = nullptr);
    ~OwnWindowsAside() override;

    // Takes the windows aside and calls `then` once they are off the
    // screen (from an event of the loop, or at once). A Start while windows
    // are aside calls `then` at once.
    void Start(std::function<void()> then);
    // Brings the windows back; nothing when none are aside.
    void PutBack();
    bool aside() const { return m_aside != nullptr || m_swayAside; }

private:
    void Check();
    void StopWatching();
    void Finish();
    // Natively on sway; false elsewhere.
    bool StartOnSway();

    std::unique_ptr<WindowsAside> m_aside;
    std::unique_ptr<SwayWindowsAside> m_sway; // natively on sway, from the first Start on
    bool m_swayAside = false;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_limit;
    std::function<void()> m_then;
};

} // namespace kv

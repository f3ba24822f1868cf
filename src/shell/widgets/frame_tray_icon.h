// The frame's tray icon: an animated icon (one picture after the other every
// 400 ms while animation is on), a tooltip, and a menu shown on a right
// click; a double click runs the menu's first command. Works, and stays
// invisible, on a desktop without a tray. GUI thread only.
#pragma once

#include <QIcon>
#include <QObject>
#include <QTimer>

#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace kv {

class FrameTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 400;

    // frames: the animation's pictures (null icons are skipped); the first
    // non-null one is the still picture. menu is not owned.
    FrameTrayIcon(const std::vector<QIcon>& frames, const QString& tooltip, QMenu* menu, QObject* parent);
    ~FrameTrayIcon() override;

    // False when the desktop had no tray when the icon was made: the icon
    // then shows nowhere.
    bool available() const { return m_available; }
    void SetAnimation(bool on);
    bool animating() const { return m_timer.isActive(); }
    void SetTooltip(const QString& tooltip);
    void ShowBalloon(const QString& title, const QString& text, int timeoutMs);
    int frameCount() const { return static_cast<int>(m_frames.size()); }

private:
    void NextFrame();

    std::vector<QIcon> m_frames;
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    bool m_available = false;
    QTimer m_timer;
    size_t m_current = 0;
};

} // namespace kv

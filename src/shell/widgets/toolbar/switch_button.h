// CSwitchButton: a toolbar button that acts as an ordinary button on a click
// and opens its drop-down menu when held down for kHoldMs; the release after
// the menu opened sends nothing, and a choice in the menu sends the chosen
// command. The button runs its current command (SetCommand), which follows
// the kind chosen last. GUI thread only.
#pragma once

#include <QToolButton>

class QMenu;
class QTimer;

namespace kv {

class CSwitchButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 250;

    // The menu is not owned (it usually belongs to the frame); the command
    // is the action a click runs.
    CSwitchButton(QAction* command, QMenu* menu, QWidget* parent = nullptr);

    // The command a click runs, with its picture.
    void SetCommand(QAction* command);
    QAction* command() const { return defaultAction(); }
    QMenu* dropDown() const { return m_menu; }

    // Whether the current press opened the menu.
    bool opened() const { return m_opened; }

signals:
    // The drop-down opened by holding the button.
    void menuOpened();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnHoldTimer();

    QMenu* m_menu;
    QTimer* m_hold;
    bool m_held = false;
    bool m_opened = false;
};

} // namespace kv

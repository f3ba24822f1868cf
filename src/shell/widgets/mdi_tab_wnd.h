// The window tab strip in the status bar: one tab per project window in the
// order they opened; a click on a tab activates its window, two arrow buttons
// at the right scroll the tabs when they do not fit (holding one repeats
// every 100 ms), and a right click on the active tab offers Close, Save and
// Close all. The geometry and scroll state are TabStripModel's; this widget
// paints them and turns mouse input into its operations. GUI thread only.
#pragma once

#include "shell/project/tab_strip_model.h"
#include "shell/widgets/mdi_tab_strip.h"

#include <QBasicTimer>
#include <QColor>
#include <QFont>

#include <functional>
#include <memory>
#include <vector>

namespace kv {

struct MdiTab {
    QString title;
    std::function<void()> activate;
};

class CMdiTabWnd final : public MdiTabStrip {
    Q_OBJECT
public:
    // The commands of the active tab's menu.
    static constexpr int kCloseCommand = 57602;
    static constexpr int kSaveCommand = 57603;
    static constexpr int kCloseAllCommand = 343;

    explicit CMdiTabWnd(QWidget* parent = nullptr);
    ~CMdiTabWnd() override;

    // The tab is owned by the strip until RemoveTab.
    MdiTab* AddTab(const QString& title, std::function<void()> activate) override;
    // A tab that is not in the strip is ignored.
    void RemoveTab(MdiTab* tab) override;
    void SetActiveTab(MdiTab* tab) override;
    void RenameTab(MdiTab* tab, const QString& title) override;

    // What a command picked from the active tab's menu runs.
    void SetCommandHandler(std::function<void(int command)> handler)
    {
        m_commandHandler = std::move(handler);
    }

    void ScrollLeft();
    void ScrollRight();

    const TabStripModel& model() const { return m_model; }
    int count() const { return int(m_tabs.size()); }
    MdiTab* tab(int index) const;
    MdiTab* activeTab() const { return tab(m_model.active()); }
    // Where the arrow buttons are drawn, in strip coordinates.
    QRect LeftButtonRect() const;
    QRect RightButtonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct ScrollButton {
        char direction = 'l';
        bool pressed = false;
        bool hot = false;
    };
    int IndexOf(const MdiTab* tab) const;
    QRect ButtonRect(const ScrollButton& button) const;
    bool Disabled(const ScrollButton& button) const;
    void Scroll(const ScrollButton& button);
    void PaintButton(QPainter& painter, const ScrollButton& button) const;
    void ShowTabMenu(const QPoint& globalPos);
    void StopRepeat();

    TabStripModel m_model;
    std::vector<std::unique_ptr<MdiTab>> m_tabs;
    ScrollButton m_left { 'l' };
    ScrollButton m_right { 'r' };
    QBasicTimer m_repeat;
    QFont m_font;
    std::function<void(int)> m_commandHandler;
};

} // namespace kv

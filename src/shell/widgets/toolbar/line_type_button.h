// CBCGLineTypeMenuButton: the main toolbar's line-width button. A click
// opens CLinePopup, a small bar of six line samples 1 to 6 pixels thick
// (CLinePopupBar, 60 × 104 pixels); choosing one sets the button's line width
// and runs the button's command, which reads the width back. GUI thread only.
#pragma once

#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace kv {

class CLinePopup;

class CBCGLineTypeMenuButton : public QToolButton {
    Q_OBJECT
public:
    // The command is run after a choice; the label is kept for menus.
    CBCGLineTypeMenuButton(QAction* command, QString label, QWidget* parent = nullptr);

    int GetLineWidth() const { return m_lineWidth; }
    void SetLineWidth(int width) { m_lineWidth = width; }
    QAction* command() const { return m_command; }
    const QString& label() const { return m_label; }

    // Opens the samples under the button; the open pop-up, or null.
    CLinePopup* OpenPopup();
    CLinePopup* popup() const { return m_popup; }

    // A sample was chosen: its width, then the command.
    void Choose(int width);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QAction* m_command;
    QString m_label;
    int m_lineWidth = 1;
    QPointer<CLinePopup> m_popup;
};

// The pop-up window and its bar of six samples; deletes itself when closed.
class CLinePopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItems = 6;
    static constexpr int kItemHeight = 16;
    static constexpr int kMargin = 4;
    static constexpr int kWidth = 60;
    static constexpr int kHeight = kItems * kItemHeight + 2 * kMargin;

    explicit CLinePopup(CBCGLineTypeMenuButton* owner);

    // Item i's rectangle (0 to 5; width i + 1) in the bar's coordinates.
    static QRect ItemRect(int index);
    // The width of the item at the point; 0 off every item.
    static int WidthAt(QPoint p);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<CBCGLineTypeMenuButton> m_owner;
    int m_hot = 0;
};

} // namespace kv

// A pop-up tip with a speech-bubble outline: a rounded box with a small
// triangle whose point is the middle of the given rectangle's bottom edge.
// It hides itself when its time is up. GUI thread only.
#pragma once

#include "platform/geom.h"

#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace kv {

// The rectangle moved onto the screen: left by what passes the right edge,
// down to the top edge, up by what passes the bottom edge.
Rect KeepTipOnScreen(const Rect& rect, int screenWidth, int screenHeight);

// The bubble of a tip window of width × height (window coordinates): a box
// from (0, 0) to (w, h - 18) with 20 × 20 rounded corners and the triangle
// (w/2, h), (w/2, h - 19), (w/2 + 16, h - 19). A window of no height gets the
// box from y = 18 under an upward triangle instead.
QRegion TipBubbleRegion(int width, int height);

class CTipWnd : public QWidget {
    Q_OBJECT
public:
    // A frameless top-most tool window of 1 × 1 pixels, owned by owner.
    explicit CTipWnd(QWidget* owner = nullptr);

    // Shapes the window as a bubble over the rectangle (screen coordinates,
    // kept on the screen), shows it, and hides it after ms milliseconds.
    // tip: the bubble's point in screen coordinates.
    void ShowAt(const Rect& rect, Point& tip, int ms);

    void SetText(const QString& text);
    const QString& GetText() const { return m_text; }
    // The text's size plus 100 pixels each way.
    QSize GetIdealSize() const;

    bool timerActive() const { return m_hide.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QTimer m_hide;
};

} // namespace kv

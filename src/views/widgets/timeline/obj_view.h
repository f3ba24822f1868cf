// Object tips: a small window without activation that shows the picture of
// an annotation object with the line "Double Click:" "Jump to the frame that
// show the start of the object" under it. It is asked for with the pointer
// and an area in screen pixels, shows 800 ms later, and goes as soon as the
// pointer leaves that area, a mouse button is pressed anywhere in the
// program, or tips are switched off. Tips are on at every start.
//
// The tip keeps a plain pointer to its object: whoever removes an object that
// may have a tip calls HideObjectTip first. GUI thread only.
#pragma once

#include "platform/geom.h"

#include <QTimer>
#include <QWidget>

namespace kv {

class Shap;

class CObjView : public QWidget {
    Q_OBJECT
public:
    explicit CObjView(QWidget* parent = nullptr);

    void SetObject(Shap* object) { m_object = object; }
    Shap* object() const { return m_object; }
    // Starts the wait; the window shows at the rectangle when it ends.
    void Arm(const Rect& display);
    void Disarm();
    bool armed() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Shap* m_object = nullptr;
    Rect m_display;
    QTimer m_timer;
};

// Asks for the tip of an object at a screen point; it stays while the
// pointer is inside hot (screen pixels). Nothing when tips are off, for null,
// or for the object already asked for (the wait is not restarted).
void ShowObjectTip(int x, int y, Shap* object, const Rect& hot);
void HideObjectTip();
bool IsObjectTipsOn();
void SetObjectTipsOn(bool on);
// Frees the tip window (at exit).
void DestroyObjectTip();
// The tip window, or null before the first tip (tests look at it).
CObjView* ObjectTipWindow();

} // namespace kv

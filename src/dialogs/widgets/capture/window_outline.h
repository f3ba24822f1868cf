// WindowOutline: a frame 5 pixels wide drawn over a rectangle of the screen,
// the mark of the window the selection tool points at. It is a window of its
// own that the pointer passes through and that the window manager leaves
// alone, so it neither takes the pointer from what lies under it nor shows
// up as a window to pick. GUI thread only.
#pragma once

#include "platform/geom.h"

#include <QWidget>

namespace kv {

class WindowOutline : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 5;

    explicit WindowOutline(QWidget* owner);

    // Frames `area` (screen pixels; the frame lies inside it) and shows it.
    void ShowAround(const Rect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv

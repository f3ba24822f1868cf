// CCanvasWnd: the path editor's canvas window. It shows the canvas buffer's
// picture and hands its mouse presses, releases and moves to the buffer,
// which owns the editor. GUI thread only.
#pragma once

#include "objects/path_editor/canvas_buffer.h"

#include <QImage>
#include <QWidget>

namespace kv {

class CCanvasWnd : public QWidget, public CanvasHost {
    Q_OBJECT
public:
    explicit CCanvasWnd(QWidget* parent);

    CanvasBuffer& canvas() { return m_canvas; }
    ShapEditor& editor() { return m_canvas.editor(); }

    void Repaint(const std::optional<Rect>& rect) override;
    void HoldMouse(bool hold) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    CanvasBuffer m_canvas { this };
    QImage m_shown;
};

} // namespace kv

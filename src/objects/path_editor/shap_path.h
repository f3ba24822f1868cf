// ShapPath: one path of the path editor, made of moves, lines and quadratic
// curves. It draws itself (its stroke in black, and, while selected or being
// drawn, a handle on each vertex) and edits its own vertices with the mouse.
//
// Vertex i is the point of segment i, or for a curve its end. While being
// drawn, a click adds a line to the click (the first click starts the path),
// a drag after the click bends that line into a curve whose control point is
// the click, a click on the first or last vertex (or dragging the last one
// to within 6 pixels of the first) closes the path, and a right click takes
// the last segment back. Selected or being drawn, dragging a vertex or the
// highlighted curve's control point reshapes the path; a closed path stays
// closed.
//
// The path borrows its canvas and owns its rendered shape. GUI thread only.
#pragma once

#include "core/render/art_path.h"
#include "objects/path_editor/canvas_interfaces.h"
#include "objects/path_editor/path_segment.h"

#include <vector>

namespace kv {

class ShapPath : public IDrawable, public IMouse {
public:
    enum State : int { Idle = 0, Selected = 1, Drawing = 2 };
    // Vertices within this many pixels of the mouse in both axes are under it.
    static constexpr int kNear = 6;

    ShapPath(ICanvas* canvas, uint32_t colour, int width);

    // The colour given at creation: kept with the path; the stroke is drawn black.
    uint32_t colour() const { return m_colour; }
    int state() const { return m_state; }
    void SetState(int state) { m_state = state; }
    bool stroke() const { return m_stroke; }
    void SetStroke(bool stroke) { m_stroke = stroke; }
    const std::vector<PathSegment>& segments() const { return m_segments; }
    int highlighted() const { return m_highlighted; }
    const RenderedPath& shape() const { return m_shape; }

    // Clears the segments and adds a move to (x, y).
    void Start(double x, double y);
    // Add a line or a curve, unless the path is closed.
    void AppendLine(double x, double y);
    void AppendCurve(DPoint control, DPoint end);
    // With at least 4 segments, the last vertex moves onto the first point.
    void ClosePath();
    // More than 2 segments and the last vertex exactly on the first point.
    bool IsClosed() const;
    // The first vertex within kNear pixels of (x, y), else -1.
    int FindVertex(int x, int y) const;
    // True when the rendered shape is under (x, y).
    bool HitTest(int x, int y) const;
    // Moves every point by (dx, dy).
    void Move(int dx, int dy);
    // Makes the rendered shape anew from the segments.
    void BuildShape();

    void Draw(ICanvas& canvas) override;
    bool ButtonDown(int x, int y, int button) override;
    bool ButtonUp(int x, int y, int button) override;
    bool MouseMove(int x, int y, int button) override;

private:
    int LastIndex() const { return int(m_segments.size()) - 1; }
    bool IsVertex(int i) const { return i >= 0 && i <= LastIndex(); }
    // The vertex under (x, y), or the highlighted curve's control point
    // (setting the control-drag flag); -1 for none.
    int PressedVertex(int x, int y);
    void Changed();

    int m_state = Idle;
    uint32_t m_colour = 0;
    bool m_stroke = false;
    int m_width = 1;
    ICanvas* m_canvas = nullptr;
    std::vector<PathSegment> m_segments;
    int m_highlighted = -1;
    int m_pressed = -1;
    bool m_controlDrag = false;
    RenderedPath m_shape;
    Point m_press;
    bool m_bending = false;
};

} // namespace kv

/*
 * Edits a path's vertices through a press, move and release sequence and keeps a rendered shape in
 * step with them. The press records its position and the vertex under it; the move and the release
 * read that record to tell a click from a drag and to choose between bending, reshaping and
 * closing. Mouse edits to the points end in Changed, which rebuilds the shape and asks for a
 * repaint; Start, AppendLine, AppendCurve and ClosePath leave that to their caller.
 */
#include "objects/path_editor/shap_path.h"

#include <algorithm>

namespace kv {

namespace {

constexpr int kPathLeftButton = 1;
constexpr int kRight = 2;
constexpr int kHandleSize = 6;
// The path's stroke: black, opaque.
constexpr uint32_t kStrokeColour = 255;

// Both ends count: with x = 100 and kNear = 6, coordinates from 94 to 106 match.
bool IsNearPoint(const DPoint& p, int x, int y)
{
    return x - ShapPath::kNear <= p.x && p.x <= x + ShapPath::kNear && y - ShapPath::kNear <= p.y
        && p.y <= y + ShapPath::kNear;
}

} // namespace

ShapPath::ShapPath(ICanvas* canvas, uint32_t colour, int width)
    : m_colour(colour)
    , m_width(width)
    , m_canvas(canvas)
{
}

void ShapPath::Start(double x, double y)
{
    m_segments.clear();
    m_segments.emplace_back().Set(PathSegment::Move, { x, y });
    m_highlighted = 0;
}

void ShapPath::AppendLine(double x, double y)
{
    if (IsClosed())
        return;
    m_segments.emplace_back().Set(PathSegment::Line, { x, y });
    m_highlighted = LastIndex();
}

void ShapPath::AppendCurve(DPoint control, DPoint end)
{
    if (IsClosed())
        return;
    m_segments.emplace_back().SetCurve(PathSegment::Curve, control, end);
    m_highlighted = LastIndex();
}

void ShapPath::ClosePath()
{
    // Four segments are a move and three lines, the smallest closed triangle, its last line ending
    // on the first point. With fewer, nothing happens.
    if (m_segments.size() >= 4)
        m_segments.back().End() = m_segments.front().point;
}

bool ShapPath::IsClosed() const
{
    // Exact equality works because ClosePath copies the first point instead of computing it, and
    // Move shifts equal values equally.
    return m_segments.size() > 2 && m_segments.back().End().Equals(m_segments.front().point);
}

int ShapPath::FindVertex(int x, int y) const
{
    for (size_t i = 0; i < m_segments.size(); ++i)
        if (IsNearPoint(m_segments[i].End(), x, y))
            return int(i);
    return -1;
}

bool ShapPath::HitTest(int x, int y) const
{
    return m_canvas && m_shape && m_canvas->HitShape(m_shape, x, y);
}

void ShapPath::Move(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    for (PathSegment& s : m_segments) {
        s.point.Set(s.point.x + dx, s.point.y + dy);
        if (s.kind == PathSegment::Curve)
            s.second.Set(s.second.x + dx, s.second.y + dy);
    }
    Changed();
}

void ShapPath::BuildShape()
{
    if (!m_canvas)
        return;
    // The old shape is given back to the canvas before it is overwritten.
    m_canvas->FreeShape(m_shape);
    m_shape = m_canvas->MakePathShape(m_segments, m_width, m_stroke);
}

void ShapPath::Changed()
{
    BuildShape();
    if (m_canvas)
        m_canvas->InvalidateAll();
}

void ShapPath::Draw(ICanvas& canvas)
{
    if (m_shape)
        canvas.FillShape(m_shape, kStrokeColour);
    if (m_state != Selected && m_state != Drawing)
        return;
    for (int i = 0; i <= LastIndex(); ++i) {
        const PathSegment& s = m_segments[size_t(i)];
        const DPoint v = s.End();
        canvas.DrawHandle(int(v.x), int(v.y), kHandleSize, 0, i == m_highlighted);
        // Only the highlighted curve shows its control point, matching PressedVertex, which lets
        // only that one be grabbed.
        if (i == m_highlighted && s.kind == PathSegment::Curve)
            canvas.DrawHandle(int(s.point.x), int(s.point.y), kHandleSize, 0, false);
    }
}

int ShapPath::PressedVertex(int x, int y)
{
    m_controlDrag = false;
    int vertex = FindVertex(x, y);
    // A vertex wins over a control point lying within reach of the same press.
    if (vertex < 0 && IsVertex(m_highlighted)) {
        const PathSegment& s = m_segments[size_t(m_highlighted)];
        if (s.kind == PathSegment::Curve && IsNearPoint(s.point, x, y)) {
            vertex = m_highlighted;
            m_controlDrag = true;
        }
    }
    // The closing vertex lies on the first point; a press there takes the
    // last one, so that dragging it keeps the path closed.
    if (vertex == 0 && !m_controlDrag && IsClosed())
        vertex = LastIndex();
    return vertex;
}

bool ShapPath::ButtonDown(int x, int y, int button)
{
    if (button != kPathLeftButton || (m_state != Drawing && m_state != Selected))
        return false;
    m_press = { x, y };
    m_bending = false;
    const int before = m_highlighted;
    m_pressed = PressedVertex(x, y);
    if (m_pressed >= 0)
        m_highlighted = m_pressed;
    // A selected path never grows from a press: a miss returns false, which lets the editor try
    // the strokes.
    if (m_state == Selected) {
        if (m_highlighted != before && m_canvas)
            m_canvas->InvalidateAll();
        return m_pressed >= 0;
    }
    if (m_pressed < 0) {
        if (m_segments.empty())
            Start(x, y);
        else
            AppendLine(x, y);
    }
    Changed();
    return true;
}

bool ShapPath::MouseMove(int x, int y, int button)
{
    if (button != kPathLeftButton || (m_state != Drawing && m_state != Selected))
        return false;
    if (m_state == Drawing) {
        if (m_bending) {
            if (m_segments.empty())
                return false;
            m_segments.back().End().Set(x, y);
            Changed();
            return true;
        }
        if (Point { x, y } == m_press)
            return false;
        if (m_pressed < 0) {
            // The press added a line: dragging bends it towards the press point.
            if (m_segments.size() < 2 || IsClosed())
                return false;
            // The line the press added is replaced, so the curve starts at the vertex before it:
            // from (0, 0), a press at (10, 0) dragged to (10, 10) gives control (10, 0) and end
            // (10, 10).
            m_segments.pop_back();
            AppendCurve({ double(m_press.x), double(m_press.y) }, { double(x), double(y) });
            m_bending = true;
            Changed();
            return true;
        }
    }
    if (!IsVertex(m_pressed))
        return false;
    PathSegment& s = m_segments[size_t(m_pressed)];
    if (m_controlDrag && s.kind == PathSegment::Curve) {
        s.point.Set(x, y);
    } else {
        // Read before the vertex moves, since moving one end breaks the equality IsClosed tests.
        // The first point then gets the same mouse position, so the path stays closed.
        const bool closed = IsClosed();
        s.End().Set(x, y);
        if (closed && (m_pressed == 0 || m_pressed == LastIndex()))
            m_segments.front().point.Set(x, y);
    }
    Changed();
    return true;
}

bool ShapPath::ButtonUp(int x, int y, int button)
{
    if (m_state != Drawing)
        return false;
    if (button == kPathLeftButton) {
        // A press on the control point is no press on a vertex: it never closes the path.
        const int vertex = m_controlDrag ? -1 : m_pressed;
        if (m_bending) {
            if (!m_segments.empty())
                m_segments.back().End().Set(x, y);
        } else if (Point { x, y } == m_press && (vertex == 0 || (vertex >= 0 && vertex == LastIndex()))
            && m_segments.size() >= 3 && !IsClosed()) {
            // The line is added first because ClosePath needs four segments: three become four,
            // and the new end then snaps from the click onto the exact first point.
            AppendLine(x, y);
            ClosePath();
        } else {
            if (m_segments.size() < 3 || IsClosed())
                return false;
            if (vertex >= 0 && vertex == LastIndex() && IsNearPoint(m_segments.front().point, x, y))
                ClosePath();
        }
    } else if (button == kRight) {
        // Taking back the only segment leaves an empty path with both indices at -1, so the next
        // left press calls Start.
        if (!m_segments.empty())
            m_segments.pop_back();
        // The highlight and the pressed vertex never point past the end.
        m_highlighted = std::min(m_highlighted, LastIndex());
        m_pressed = std::min(m_pressed, LastIndex());
    } else {
        return false;
    }
    Changed();
    return true;
}

} // namespace kv

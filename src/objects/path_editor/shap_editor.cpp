/*
 * Routes the canvas's mouse events to the path being drawn or, outside draw mode, to the selected
 * path and to drags of whole paths. One list owns the finished paths; the selection and the
 * dragged path are plain pointers into it, so they hold only while no path leaves the list. Attach
 * has to come before draw mode, because a new path takes its canvas at creation.
 */
#include "objects/path_editor/shap_editor.h"

namespace kv {

namespace {

constexpr int kEditorLeftButton = 1;

} // namespace

void ShapEditor::Attach(ICanvas* canvas)
{
    m_canvas = canvas;
    if (!canvas)
        return;
    canvas->AddMouseListener(this);
    canvas->AddKeyListener(this);
    canvas->AddDrawable(this);
    m_control.Attach(*canvas);
}

void ShapEditor::Invalidate()
{
    if (m_canvas)
        m_canvas->InvalidateAll();
}

void ShapEditor::SetMode(int mode)
{
    m_mode = mode;
    // A path dragged in edit mode is let go: its release may go to the
    // other mode.
    m_dragged = nullptr;
    if (m_drawing) {
        m_drawing->SetState(ShapPath::Idle);
        if (m_drawing->segments().empty()) {
            // Nothing was drawn: no empty path joins the list, and the
            // selection shows again.
            m_drawing.reset();
            if (m_selected)
                m_selected->SetState(ShapPath::Selected);
        } else {
            // The pointer is taken before the move, which leaves m_drawing null; the path itself
            // keeps its address inside the list.
            m_selected = m_drawing.get();
            m_paths.push_back(std::move(m_drawing));
            m_selected->SetState(ShapPath::Selected);
        }
        Invalidate();
    }
    if (mode == DrawMode) {
        if (m_selected) {
            // Only the state changes; the pointer stays, so an empty drawing can later give the
            // selection back.
            m_selected->SetState(ShapPath::Idle);
            Invalidate();
        }
        m_drawing = std::make_unique<ShapPath>(m_canvas, m_colour, m_width);
        m_drawing->SetState(ShapPath::Drawing);
        m_drawing->SetStroke(true);
    }
}

void ShapEditor::RebuildShapes()
{
    if (m_drawing)
        m_drawing->BuildShape();
    for (const auto& path : m_paths)
        path->BuildShape();
    Invalidate();
}

bool ShapEditor::ButtonDown(int x, int y, int button)
{
    if (Drawing())
        return m_drawing->ButtonDown(x, y, button);
    if (!m_selected)
        return false;
    // Vertices of the selected path are tried before strokes, so a handle lying on another path's
    // stroke still reshapes.
    if (m_selected->ButtonDown(x, y, button))
        return true;
    if (button != kEditorLeftButton)
        return false;
    // Where strokes overlap, the path made first is taken.
    for (const auto& path : m_paths) {
        if (!path->HitTest(x, y))
            continue;
        m_dragged = path.get();
        m_anchor = { x, y };
        if (m_dragged != m_selected) {
            m_selected->SetState(ShapPath::Idle);
            m_dragged->SetState(ShapPath::Selected);
            m_selected = m_dragged;
            Invalidate();
        }
        return true;
    }
    return false;
}

bool ShapEditor::MouseMove(int x, int y, int button)
{
    if (Drawing())
        return m_drawing->MouseMove(x, y, button);
    if (button == kEditorLeftButton && m_dragged) {
        m_dragged->Move(x - m_anchor.x, y - m_anchor.y);
        // The anchor follows the mouse, since Move adds to the points: a press at x = 10 and moves
        // to 13 and 18 shift by 3 and 5, 8 in all.
        m_anchor = { x, y };
        return true;
    }
    return m_selected && m_selected->MouseMove(x, y, button);
}

bool ShapEditor::ButtonUp(int x, int y, int button)
{
    if (Drawing())
        return m_drawing->ButtonUp(x, y, button);
    if (button == kEditorLeftButton && m_dragged) {
        m_dragged->Move(x - m_anchor.x, y - m_anchor.y);
        m_dragged = nullptr;
        return true;
    }
    return m_selected && m_selected->ButtonUp(x, y, button);
}

void ShapEditor::Draw(ICanvas& canvas)
{
    if (Drawing())
        m_drawing->Draw(canvas);
    for (const auto& path : m_paths)
        path->Draw(canvas);
}

} // namespace kv

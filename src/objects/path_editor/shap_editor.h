// ShapEditor: the path editor's logic. It owns the paths and works in one of
// two modes. In draw mode every mouse event goes to the path being drawn; in
// edit mode a press on the selected path's vertex reshapes it, and a left
// press on a path's stroke selects that path and drags it along until the
// button goes up.
//
// Switching the mode ends the path being drawn: it joins the paths and
// becomes the selected one (a path with no segment is dropped instead, and
// the selection stays), and lets go of a dragged path. Switching to draw
// mode starts a new path.
//
// The editor borrows its canvas (Attach) and registers itself and its null
// control there; it must not outlive the canvas's use of it. GUI thread only.
#pragma once

#include "objects/path_editor/canvas_interfaces.h"
#include "objects/path_editor/shap_control.h"
#include "objects/path_editor/shap_path.h"

#include <memory>
#include <vector>

namespace kv {

class ShapEditor : public IMouse, public IKeyboard, public IDrawable {
public:
    enum Mode : int { EditMode = 0, DrawMode = 1 };

    void Attach(ICanvas* canvas);
    void SetMode(int mode);
    int mode() const { return m_mode; }

    // The paths in the order they were made; the path being drawn, the
    // selected and the dragged path, or null.
    const std::vector<std::unique_ptr<ShapPath>>& paths() const { return m_paths; }
    ShapPath* drawingPath() const { return m_drawing.get(); }
    ShapPath* selectedPath() const { return m_selected; }
    ShapPath* draggedPath() const { return m_dragged; }

    // Makes every path's rendered shape anew (after the canvas changed size).
    void RebuildShapes();

    bool ButtonDown(int x, int y, int button) override;
    bool ButtonUp(int x, int y, int button) override;
    bool MouseMove(int x, int y, int button) override;
    bool KeyDown(int) override { return false; }
    bool KeyUp(int) override { return false; }
    bool Char(int) override { return false; }
    void Draw(ICanvas& canvas) override;

private:
    bool Drawing() const { return m_mode == DrawMode && m_drawing; }
    void Invalidate();

    ICanvas* m_canvas = nullptr;
    ShapControl m_control;
    std::vector<std::unique_ptr<ShapPath>> m_paths;
    std::unique_ptr<ShapPath> m_drawing;
    ShapPath* m_selected = nullptr;
    ShapPath* m_dragged = nullptr;
    Point m_anchor;
    uint32_t m_colour = 0;
    int m_width = 1;
    int m_mode = EditMode;
};

} // namespace kv

// ShapControl: the editor's null control, a mouse listener and drawable that
// handles nothing and draws nothing. GUI thread only.
#pragma once

#include "objects/path_editor/canvas_interfaces.h"

namespace kv {

class ShapControl : public IMouse, public IDrawable {
public:
    // Registers itself with the canvas as a mouse listener and a drawable.
    void Attach(ICanvas& canvas)
    {
        canvas.AddMouseListener(this);
        canvas.AddDrawable(this);
    }

    bool ButtonDown(int, int, int) override { return false; }
    bool ButtonUp(int, int, int) override { return false; }
    bool MouseMove(int, int, int) override { return false; }
    void Draw(ICanvas&) override { }
};

} // namespace kv

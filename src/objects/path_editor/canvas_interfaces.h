// The interfaces between the path editor's canvas and what draws on it and
// listens to it. The canvas hands mouse input to its mouse listeners and asks
// its drawables to draw into its off-screen picture; listeners use the
// canvas's drawing services (handles, path shapes, hit tests) and ask it to
// repaint.
//
// Coordinates are canvas pixels, top-down. Mouse buttons: 1 left, 2 right, 0
// none. Colours: DrawHandle takes 0x00BBGGRR shifted left by 8 bits (the
// low byte is not used); FillShape takes colour × 256 + alpha (255 opaque).
// Listeners and drawables are borrowed: whoever registers one removes it
// before it goes, or lets it die with the canvas. GUI thread only.
#pragma once

#include "core/render/art_path.h"
#include "objects/path_editor/path_segment.h"
#include "platform/geom.h"

#include <cstdint>
#include <span>

namespace kv {

class ICanvas;

class IMouse {
public:
    virtual ~IMouse() = default;
    // Each answers true when it handled the event. button is the button that
    // went down or up; for a move, the button held since the last press.
    virtual bool ButtonDown(int x, int y, int button) = 0;
    virtual bool ButtonUp(int x, int y, int button) = 0;
    virtual bool MouseMove(int x, int y, int button) = 0;
};

class IKeyboard {
public:
    virtual ~IKeyboard() = default;
    virtual bool KeyDown(int key) = 0;
    virtual bool KeyUp(int key) = 0;
    virtual bool Char(int character) = 0;
};

class IDrawable {
public:
    virtual ~IDrawable() = default;
    virtual void Draw(ICanvas& canvas) = 0;
};

class ICanvas {
public:
    virtual ~ICanvas() = default;

    // The canvas's area: (0, 0) to its width and height.
    virtual Rect GetClientRect() const = 0;
    // Add appends; Remove takes out the first entry equal to the listener.
    virtual void AddMouseListener(IMouse* listener) = 0;
    virtual void RemoveMouseListener(IMouse* listener) = 0;
    virtual void AddKeyListener(IKeyboard* listener) = 0;
    virtual void RemoveKeyListener(IKeyboard* listener) = 0;
    virtual void AddDrawable(IDrawable* drawable) = 0;
    virtual void RemoveDrawable(IDrawable* drawable) = 0;
    // The mouse goes to the canvas until released, wherever the pointer is.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    // A square of side `size` centred on (x, y) (top-left at x - size / 2,
    // y - size / 2): filled with the colour, or outlined 1 pixel wide.
    virtual void DrawHandle(int x, int y, int size, uint32_t colour, bool filled) = 0;
    // The rendered shape of the segments: with stroke, the outline of a line
    // `width` pixels wide along them; without, the area they enclose. Curves
    // are followed in 10 straight steps.
    virtual RenderedPath MakePathShape(std::span<const PathSegment> segments, double width, bool stroke) = 0;
    virtual void FillShape(const RenderedPath& shape, uint32_t colourAlpha) = 0;
    virtual void FreeShape(RenderedPath& shape) = 0;
    // True when the shape covers (x, y) or one of its four neighbours.
    virtual bool HitShape(const RenderedPath& shape, int x, int y) = 0;
    // Marks the picture for redrawing and asks for a repaint.
    virtual void InvalidateAll() = 0;
    virtual void InvalidateRect(const Rect& rect) = 0;
};

} // namespace kv

// CanvasBuffer: everything of the path editor's canvas window but the window
// itself. It holds the off-screen picture (a 24-bit bitmap of the window's
// size) with a renderer attached to it, the listener lists, the mouse button
// state and the path editor, implements the canvas interface over them, and
// hands the window's mouse events to the listeners.
//
// The window tells it its size (ResizeBuffer), its mouse events and when it
// paints (Paint); the buffer asks the window, through CanvasHost, to repaint
// and to hold the mouse. GUI thread only.
#pragma once

#include "core/render/art2d.h"
#include "objects/path_editor/canvas_interfaces.h"
#include "objects/path_editor/shap_editor.h"
#include "platform/dib.h"

#include <memory>
#include <optional>
#include <vector>

namespace kv {

class CanvasHost {
public:
    virtual ~CanvasHost() = default;
    // Repaint the rectangle, or the whole window for none.
    virtual void Repaint(const std::optional<Rect>& rect) = 0;
    // Keep sending the mouse to the window until released, or stop.
    virtual void HoldMouse(bool hold) = 0;
};

class CanvasBuffer : public ICanvas {
public:
    // The host is borrowed and may be null. The editor is attached at once.
    explicit CanvasBuffer(CanvasHost* host);
    ~CanvasBuffer() override;
    CanvasBuffer(const CanvasBuffer&) = delete;
    CanvasBuffer& operator=(const CanvasBuffer&) = delete;

    ShapEditor& editor() { return m_editor; }

    // A new white picture of the size; the paths' shapes are made anew for it.
    // A size that cannot be made leaves no picture: nothing is drawn.
    void ResizeBuffer(int width, int height);
    // When the picture is marked for redrawing: white, then every drawable in
    // the order they were added; true when it was redrawn.
    bool Paint();
    // Null before the first ResizeBuffer or when the size could not be made.
    const Dib* picture() const { return m_buffer.get(); }

    // The window's mouse events, in canvas pixels.
    void LeftPress(int x, int y);
    void LeftRelease(int x, int y);
    void RightPress(int x, int y);
    void RightRelease(int x, int y);
    void MouseMoveTo(int x, int y);

    Rect GetClientRect() const override;
    void AddMouseListener(IMouse* listener) override;
    void RemoveMouseListener(IMouse* listener) override;
    void AddKeyListener(IKeyboard* listener) override;
    void RemoveKeyListener(IKeyboard* listener) override;
    void AddDrawable(IDrawable* drawable) override;
    void RemoveDrawable(IDrawable* drawable) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    void DrawHandle(int x, int y, int size, uint32_t colour, bool filled) override;
    RenderedPath MakePathShape(std::span<const PathSegment> segments, double width, bool stroke) override;
    void FillShape(const RenderedPath& shape, uint32_t colourAlpha) override;
    void FreeShape(RenderedPath& shape) override;
    bool HitShape(const RenderedPath& shape, int x, int y) override;
    void InvalidateAll() override;
    void InvalidateRect(const Rect& rect) override;

private:
    enum Button { None = 0, Left = 1, Right = 2 };
    void FreeBuffer();
    template <class Call> void ToMouseListeners(Call call);

    CanvasHost* m_host = nullptr;
    std::vector<IMouse*> m_mouse;
    std::vector<IKeyboard*> m_keys;
    std::vector<IDrawable*> m_drawables;
    bool m_dirty = false;
    int m_button = None;
    std::unique_ptr<Dib> m_buffer;
    CArt2D m_art;
    ShapEditor m_editor;
};

} // namespace kv

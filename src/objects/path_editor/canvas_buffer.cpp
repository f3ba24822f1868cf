/*
 * Keeps the path editor's off-screen picture and passes events between the window and the
 * registered listeners. Invalidating marks the picture dirty and asks the host to repaint; the
 * next Paint then clears it to white and lets the drawables draw through this object. Shapes are
 * built and filled by the renderer, which works directly on the bitmap's memory, so the two are
 * attached and released together.
 */
#include "objects/path_editor/canvas_buffer.h"

#include "core/imaging/surface_bitmap.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

// Curves are followed in this many straight steps.
constexpr int kCurveSteps = 10;

// Removes one entry at most, so an item added twice must be removed twice. An item that is not in
// the list is ignored.
template <class T> void RemoveFirst(std::vector<T*>& list, T* item)
{
    if (auto it = std::find(list.begin(), list.end(), item); it != list.end())
        list.erase(it);
}

} // namespace

CanvasBuffer::CanvasBuffer(CanvasHost* host)
    : m_host(host)
{
    // Attaching in the body means that the listener lists and the renderer already exist if the
    // editor calls back at once.
    m_editor.Attach(this);
}

CanvasBuffer::~CanvasBuffer()
{
    FreeBuffer();
}

void CanvasBuffer::FreeBuffer()
{
    // The renderer holds a pointer to the bitmap's bits, so it lets go before the bitmap is freed.
    m_art.Detach();
    m_buffer.reset();
}

void CanvasBuffer::ResizeBuffer(int width, int height)
{
    FreeBuffer();
    m_buffer = create_dib24(width, height);
    if (m_buffer)
        m_art.Attach(nullptr, m_buffer->bits(), m_buffer->width(), m_buffer->height(), m_buffer->stride());
    m_dirty = true;
    // Rendered shapes hold rows of the picture they were made for.
    m_editor.RebuildShapes();
}

bool CanvasBuffer::Paint()
{
    // Returning false tells the window that the existing picture is still current.
    if (!m_dirty)
        return false;
    if (m_buffer) {
        std::memset(m_buffer->bits(), 0xFF, m_buffer->sizeBytes());
        // A drawable may add or remove drawables while it draws.
        const std::vector<IDrawable*> drawables = m_drawables;
        for (IDrawable* d : drawables)
            d->Draw(*this);
    }
    m_dirty = false;
    return true;
}

template <class Call> void CanvasBuffer::ToMouseListeners(Call call)
{
    // Every listener hears the event, whatever the others answer; the list
    // may change while they do.
    const std::vector<IMouse*> listeners = m_mouse;
    for (IMouse* l : listeners)
        call(*l);
}

void CanvasBuffer::LeftPress(int x, int y)
{
    // The button is recorded before the listeners run, so a move sent while they handle the press
    // already reports Left.
    m_button = Left;
    ToMouseListeners([&](IMouse& l) { l.ButtonDown(x, y, Left); });
    SetCapture();
}

void CanvasBuffer::LeftRelease(int x, int y)
{
    // Listeners hear the release while the button is still recorded; it is cleared and the mouse
    // let go only afterwards.
    ToMouseListeners([&](IMouse& l) { l.ButtonUp(x, y, Left); });
    m_button = None;
    ReleaseCapture();
}

void CanvasBuffer::RightPress(int x, int y)
{
    m_button = Right;
    // Unlike a left press, this does not ask the host to hold the mouse.
    ToMouseListeners([&](IMouse& l) { l.ButtonDown(x, y, Right); });
}

void CanvasBuffer::RightRelease(int x, int y)
{
    ToMouseListeners([&](IMouse& l) { l.ButtonUp(x, y, Right); });
    m_button = None;
}

void CanvasBuffer::MouseMoveTo(int x, int y)
{
    const int button = m_button;
    ToMouseListeners([&](IMouse& l) { l.MouseMove(x, y, button); });
}

Rect CanvasBuffer::GetClientRect() const
{
    return m_buffer ? Rect { 0, 0, m_buffer->width(), m_buffer->height() } : Rect {};
}

void CanvasBuffer::AddMouseListener(IMouse* listener)
{
    m_mouse.push_back(listener);
}

void CanvasBuffer::RemoveMouseListener(IMouse* listener)
{
    RemoveFirst(m_mouse, listener);
}

void CanvasBuffer::AddKeyListener(IKeyboard* listener)
{
    m_keys.push_back(listener);
}

void CanvasBuffer::RemoveKeyListener(IKeyboard* listener)
{
    RemoveFirst(m_keys, listener);
}

void CanvasBuffer::AddDrawable(IDrawable* drawable)
{
    m_drawables.push_back(drawable);
}

void CanvasBuffer::RemoveDrawable(IDrawable* drawable)
{
    RemoveFirst(m_drawables, drawable);
}

void CanvasBuffer::SetCapture()
{
    if (m_host)
        m_host->HoldMouse(true);
}

void CanvasBuffer::ReleaseCapture()
{
    if (m_host)
        m_host->HoldMouse(false);
}

void CanvasBuffer::DrawHandle(int x, int y, int size, uint32_t colour, bool filled)
{
    if (!m_buffer || size <= 0)
        return;
    Canvas canvas(*m_buffer);
    const Colour c = Colour::fromPopupValue(colour);
    // Integer halving centres odd sizes exactly: size 5 at x = 10 covers pixels 8 to 12. Size 4
    // covers 8 to 11, one more to the left than to the right.
    const Rect r = Rect::fromSize(x - size / 2, y - size / 2, size, size);
    if (filled) {
        canvas.FillRect(r, c);
        return;
    }
    // The outline is four bars one pixel thick, with right and bottom exclusive, so the inside
    // keeps what was drawn there.
    canvas.FillRect({ r.left, r.top, r.right, r.top + 1 }, c);
    canvas.FillRect({ r.left, r.bottom - 1, r.right, r.bottom }, c);
    canvas.FillRect({ r.left, r.top, r.left + 1, r.bottom }, c);
    canvas.FillRect({ r.right - 1, r.top, r.right, r.bottom }, c);
}

RenderedPath CanvasBuffer::MakePathShape(std::span<const PathSegment> segments, double width, bool stroke)
{
    // Curves become straight steps first, because both the stroker and the renderer take the
    // flattened path. The width matters only for a stroke; otherwise the path's own area is
    // rendered.
    const VecPath path = FlattenSegments(segments, kCurveSteps);
    if (stroke)
        return m_art.MakeRendered(m_art.StrokePath(path, width, 0));
    return m_art.MakeRendered(path);
}

void CanvasBuffer::FillShape(const RenderedPath& shape, uint32_t colourAlpha)
{
    m_art.FillRendered(shape, colourAlpha);
}

void CanvasBuffer::FreeShape(RenderedPath& shape)
{
    m_art.FreeRendered(shape);
}

bool CanvasBuffer::HitShape(const RenderedPath& shape, int x, int y)
{
    // Testing the pixel and its four direct neighbours gives one pixel of tolerance, which makes
    // thin strokes easier to hit. Diagonal neighbours do not count.
    const Point around[] = { { x, y - 1 }, { x - 1, y }, { x, y }, { x + 1, y }, { x, y + 1 } };
    return std::any_of(
        std::begin(around), std::end(around), [&](Point p) { return m_art.HitTest(shape, p.x, p.y); });
}

void CanvasBuffer::InvalidateAll()
{
    // Marked before the host is asked, so a host that paints immediately finds the picture dirty.
    m_dirty = true;
    if (m_host)
        m_host->Repaint(std::nullopt);
}

void CanvasBuffer::InvalidateRect(const Rect& rect)
{
    // The rectangle limits only what the window repaints; Paint redraws the whole picture.
    m_dirty = true;
    if (m_host)
        m_host->Repaint(rect);
}

} // namespace kv

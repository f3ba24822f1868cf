// DrawingClient: a test X client with one full-screen, override-redirect
// window it draws into, so that a recording sees known pictures at known
// times. Every drawing call returns once the server has drawn it.
//
// Include this header after every other one: the X headers' macros clash
// with names in the program's headers.
#pragma once

#include "platform/geom.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kvtest {

class DrawingClient {
public:
    explicit DrawingClient(const std::string& display)
    {
        m_x = XOpenDisplay(display.c_str());
        if (!m_x)
            return;
        const int s = DefaultScreen(m_x);
        XSetWindowAttributes attrs {};
        attrs.override_redirect = True;
        attrs.background_pixel = BlackPixel(m_x, s);
        m_window = XCreateWindow(m_x, RootWindow(m_x, s), 0, 0, unsigned(DisplayWidth(m_x, s)),
            unsigned(DisplayHeight(m_x, s)), 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect | CWBackPixel, &attrs);
        XMapRaised(m_x, m_window);
        m_gc = XCreateGC(m_x, m_window, 0, nullptr);
        XSync(m_x, False);
    }
    ~DrawingClient()
    {
        if (!m_x)
            return;
        for (Cursor c : m_cursors)
            XFreeCursor(m_x, c);
        XFreeGC(m_x, m_gc);
        XDestroyWindow(m_x, m_window);
        XCloseDisplay(m_x);
    }
    DrawingClient(const DrawingClient&) = delete;
    DrawingClient& operator=(const DrawingClient&) = delete;

    bool ok() const { return m_x != nullptr; }
    Display* display() const { return m_x; }

    // Fills r with an RGB colour and waits until the server has drawn it.
    void fill(const kv::Rect& r, uint32_t rgb)
    {
        XColor colour {};
        colour.red = uint16_t(((rgb >> 16) & 0xFF) * 257);
        colour.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
        colour.blue = uint16_t((rgb & 0xFF) * 257);
        XAllocColor(m_x, DefaultColormap(m_x, DefaultScreen(m_x)), &colour);
        XSetForeground(m_x, m_gc, colour.pixel);
        XFillRectangle(m_x, m_window, m_gc, r.left, r.top, unsigned(r.width()), unsigned(r.height()));
        XSync(m_x, False);
    }
    // Paints r pixel by pixel with rgbAt(x, y) (screen coordinates, 0x00RRGGBB)
    // on a true-colour screen, and waits until the server has drawn it.
    void paint(const kv::Rect& r, const std::function<uint32_t(int x, int y)>& rgbAt)
    {
        const int s = DefaultScreen(m_x);
        Visual* visual = DefaultVisual(m_x, s);
        auto* data = static_cast<char*>(std::calloc(size_t(r.width()) * size_t(r.height()), 4));
        XImage* image = XCreateImage(m_x, visual, unsigned(DefaultDepth(m_x, s)), ZPixmap, 0, data,
            unsigned(r.width()), unsigned(r.height()), 32, 0);
        auto channel = [](uint32_t value8, unsigned long mask) {
            const int shift = __builtin_ctzl(mask);
            const int bits = __builtin_popcountl(mask);
            return (static_cast<unsigned long>(value8) >> (8 - bits)) << shift;
        };
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) {
                const uint32_t c = rgbAt(r.left + x, r.top + y);
                XPutPixel(image, x, y,
                    channel(c >> 16 & 0xFF, visual->red_mask) | channel(c >> 8 & 0xFF, visual->green_mask)
                        | channel(c & 0xFF, visual->blue_mask));
            }
        XPutImage(m_x, m_window, m_gc, image, 0, 0, r.left, r.top, unsigned(r.width()), unsigned(r.height()));
        XDestroyImage(image); // frees data
        XSync(m_x, False);
    }
    void setCursor(unsigned shape)
    {
        m_cursors.push_back(XCreateFontCursor(m_x, shape));
        XDefineCursor(m_x, m_window, m_cursors.back());
        XSync(m_x, False);
    }
    // The server's own picture of r.
    XImage* read(const kv::Rect& r)
    {
        return XGetImage(m_x, DefaultRootWindow(m_x), r.left, r.top, unsigned(r.width()),
            unsigned(r.height()), AllPlanes, ZPixmap);
    }

private:
    Display* m_x = nullptr;
    Window m_window = 0;
    GC m_gc = nullptr;
    std::vector<Cursor> m_cursors;
};

} // namespace kvtest

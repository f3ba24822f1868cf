// Motion for the recording benchmarks, painted by a process of its own (the
// benchmark program started again with --paint-motion), so that its cost
// counts on no side. Two kinds:
// - stripes: 64-pixel stripes over the whole screen, moved by 8 pixels and
//   recoloured at each step, 25 steps a second;
// - terminal: a scrolling terminal and a moving window (text_desktop.h's
//   desktopTerminalImage), 20 frames a second, each drawn as a program draws
//   it: only the 64 × 64 tiles that changed since its last frame.
//
// Without a window manager the painting goes straight onto the root window.
// On a desktop it goes into a window of its own that covers the screen above
// every other (override-redirect, so the window manager leaves it alone):
// what a recorder grabs then changes whatever else is shown.
//
// Include this header last among a program's headers: Xlib's macros clash
// with many others.
#pragma once

#include "child_process.h"
#include "text_desktop.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kvbench {

// One step of the stripes on `target`.
inline void paintStripes(Display* d, Drawable target, GC gc, int width, int height, int step)
{
    for (int x = 0; x < width; x += 64) {
        XSetForeground(
            d, gc, (unsigned((x * 7 + step * 40) & 0xFF) * 0x010101u ^ unsigned(step * 0x1327)) & 0xFFFFFF);
        XFillRectangle(d, target, gc, (x + step * 8) % width, 0, 64, unsigned(height));
    }
    XSync(d, False);
}

// A scrolling terminal on target, frame by frame.
class TerminalPainter {
public:
    TerminalPainter(Display* d, Drawable target, GC gc, int width, int height)
        : m_display(d)
        , m_target(target)
        , m_gc(gc)
        , m_width(width)
        , m_height(height)
    {
    }

    // Draws frame n where it differs from the last one drawn.
    void paint(int n)
    {
        QImage next = desktopTerminalImage(m_width, m_height, n);
        Display* d = m_display;
        XImage* image = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), 24, ZPixmap, 0,
            reinterpret_cast<char*>(next.bits()), unsigned(m_width), unsigned(m_height), 32,
            int(next.bytesPerLine()));
        if (!image)
            return;
        for (int y = 0; y < m_height; y += kTile)
            for (int x = 0; x < m_width; x += kTile) {
                const int w = std::min(kTile, m_width - x), h = std::min(kTile, m_height - y);
                if (tileDiffers(next, x, y, w, h))
                    XPutImage(d, m_target, m_gc, image, x, y, x, y, unsigned(w), unsigned(h));
            }
        image->data = nullptr; // the picture's own
        XDestroyImage(image);
        XSync(d, False);
        m_last = std::move(next);
    }

private:
    static constexpr int kTile = 64;

    bool tileDiffers(const QImage& next, int x, int y, int w, int h) const
    {
        if (m_last.isNull())
            return true;
        for (int row = y; row < y + h; ++row)
            if (std::memcmp(
                    next.constScanLine(row) + x * 4, m_last.constScanLine(row) + x * 4, size_t(w) * 4))
                return true;
        return false;
    }

    Display* m_display;
    Drawable m_target;
    GC m_gc;
    int m_width, m_height;
    QImage m_last;
};

// The painter process's work until it is ended; 1 when the display cannot
// be opened. ownWindow: paint into a covering window rather than the root.
inline int paintMotion(const char* display, bool ownWindow, bool terminal)
{
    Display* d = XOpenDisplay(display);
    if (!d)
        return 1;
    const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
    Window target = DefaultRootWindow(d);
    if (ownWindow) {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
        target = XCreateWindow(d, DefaultRootWindow(d), 0, 0, unsigned(width), unsigned(height), 0,
            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XStoreName(d, target, "Motion painter");
        XMapRaised(d, target);
    }
    GC gc = XCreateGC(d, target, 0, nullptr);
    TerminalPainter lines(d, target, gc, width, height);
    for (int step = 0;; ++step) {
        if (terminal)
            lines.paint(step);
        else
            paintStripes(d, target, gc, width, height, step);
        std::this_thread::sleep_for(std::chrono::milliseconds(terminal ? 50 : 40));
    }
}

// Handles "--paint-motion DISPLAY [--own-window] [--terminal]" at the top of
// a benchmark's main: true (with the painter's exit code) when this process
// is the painter.
inline bool runAsPainter(int argc, char** argv, int& exitCode)
{
    if (argc < 3 || std::strcmp(argv[1], "--paint-motion") != 0)
        return false;
    bool ownWindow = false, terminal = false;
    for (int i = 3; i < argc; ++i) {
        ownWindow |= std::strcmp(argv[i], "--own-window") == 0;
        terminal |= std::strcmp(argv[i], "--terminal") == 0;
    }
    exitCode = paintMotion(argv[2], ownWindow, terminal);
    return true;
}

// What a recording benchmark's screen shows: stripes, a terminal, or nothing
// moving.
enum class Motion { Stripes, Terminal, Still };

inline const char* nameOf(Motion motion)
{
    switch (motion) {
    case Motion::Stripes:
        return "stripes";
    case Motion::Terminal:
        return "terminal";
    case Motion::Still:
        break;
    }
    return "still";
}

// Starts this program again as the painter of `display`; none for a still
// screen, or when it cannot be started.
inline std::unique_ptr<ChildProcess> startPainter(
    const std::string& display, bool ownWindow = false, Motion motion = Motion::Stripes)
{
    if (motion == Motion::Still)
        return nullptr;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> args { self.string(), "--paint-motion", display };
    if (ownWindow)
        args.push_back("--own-window");
    if (motion == Motion::Terminal)
        args.push_back("--terminal");
    return ChildProcess::start(args);
}

} // namespace kvbench

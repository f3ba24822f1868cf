// Full-screen motion for the recording benchmarks: 64-pixel stripes over the
// whole screen, moved by 8 pixels and recoloured at each step, 25 steps a
// second. The painting runs in a process of its own (the benchmark program
// started again with --paint-motion), so that its cost counts on no side.
//
// Without a window manager the stripes go straight onto the root window. On a
// desktop they go into a window of their own that covers the screen above
// every other (override-redirect, so the window manager leaves it alone):
// what a recorder grabs then changes everywhere whatever else is shown.
//
// Include this header last among a program's headers: Xlib's macros clash
// with many others.
#pragma once

#include "child_process.h"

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

// The painter process's work until it is ended; 1 when the display cannot
// be opened. ownWindow: paint into a covering window rather than the root.
inline int paintMotion(const char* display, bool ownWindow)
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
    for (int step = 0;; ++step) {
        paintStripes(d, target, gc, width, height, step);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

// Handles "--paint-motion DISPLAY [--own-window]" at the top of a benchmark's
// main: true (with the painter's exit code) when this process is the painter.
inline bool runAsPainter(int argc, char** argv, int& exitCode)
{
    if (argc < 3 || std::strcmp(argv[1], "--paint-motion") != 0)
        return false;
    exitCode = paintMotion(argv[2], argc > 3 && std::strcmp(argv[3], "--own-window") == 0);
    return true;
}

// Starts this program again as the painter of `display`.
inline std::unique_ptr<ChildProcess> startPainter(const std::string& display, bool ownWindow = false)
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> args { self.string(), "--paint-motion", display };
    if (ownWindow)
        args.push_back("--own-window");
    return ChildProcess::start(args);
}

} // namespace kvbench

// The baseline of the grabbing benchmarks: a plain XGetImage of an area and a
// memcmp with the previous frame, after `change` has altered the screen.
#pragma once

#include "platform/geom.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>

// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kvbench {

inline void xgetimageMemcmp(
    benchmark::State& state, const std::string& display, const kv::Rect& area, const std::function<void()>& change)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return state.SkipWithError("no X display");
    XImage* previous = nullptr;
    for (auto _ : state) {
        change();
        XImage* current = XGetImage(d, DefaultRootWindow(d), area.left, area.top, unsigned(area.width()),
            unsigned(area.height()), AllPlanes, ZPixmap);
        if (previous) {
            benchmark::DoNotOptimize(std::memcmp(
                current->data, previous->data, size_t(current->bytes_per_line) * size_t(current->height)));
            XDestroyImage(previous);
        }
        previous = current;
    }
    if (previous)
        XDestroyImage(previous);
    XCloseDisplay(d);
}

} // namespace kvbench

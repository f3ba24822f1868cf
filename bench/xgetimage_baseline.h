// The baseline of the grabbing benchmarks: a plain XGetImage of an area and a
// memcmp with the previous frame, after `change` has altered the screen.
// With manualTime (for benchmarks registered with UseManualTime) only the grab
// and the comparison are timed, not the change.
#pragma once

#include "platform/geom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kvbench {

inline void xgetimageMemcmp(benchmark::State& state, const std::string& display, const kv::Rect& area,
    const std::function<void()>& change, bool manualTime = false)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return state.SkipWithError("no X display");
    // The first read of a screen costs more than the others.
    XImage* previous = XGetImage(d, DefaultRootWindow(d), area.left, area.top, unsigned(area.width()),
        unsigned(area.height()), AllPlanes, ZPixmap);
    for (auto _ : state) {
        change();
        const auto start = std::chrono::steady_clock::now();
        XImage* current = XGetImage(d, DefaultRootWindow(d), area.left, area.top, unsigned(area.width()),
            unsigned(area.height()), AllPlanes, ZPixmap);
        if (previous && current)
            benchmark::DoNotOptimize(std::memcmp(
                current->data, previous->data, size_t(current->bytes_per_line) * size_t(current->height)));
        if (previous)
            XDestroyImage(previous);
        previous = current;
        if (manualTime)
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (previous)
        XDestroyImage(previous);
    XCloseDisplay(d);
}

} // namespace kvbench

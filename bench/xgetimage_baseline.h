// The baseline of the grabbing benchmarks: a plain XGetImage of an area and a
// comparison of the whole frame with the previous one (every byte, not
// stopping at the first difference, since finding where a change lies needs
// them all), after `change` has altered the screen. When the frames differ
// and `keep` is given, it gets the frame's bytes (to copy and pack them as
// the measured side does). With manualTime (for benchmarks registered with
// UseManualTime) only the grab, the comparison and keep are timed, not the
// change.
#pragma once

#include "platform/geom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kvbench {

// Whether two buffers differ anywhere, reading all of both.
inline bool differAnywhere(const char* a, const char* b, size_t size)
{
    uint64_t acc = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        acc |= x ^ y;
    }
    for (; i < size; ++i)
        acc |= uint8_t(a[i] ^ b[i]);
    return acc != 0;
}

inline void xgetimageMemcmp(benchmark::State& state, const std::string& display, const kv::Rect& area,
    const std::function<void()>& change, bool manualTime = false,
    const std::function<void(const char*, size_t)>& keep = {})
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return state.SkipWithError("no X display");
    auto grab = [&] {
        return XGetImage(d, DefaultRootWindow(d), area.left, area.top, unsigned(area.width()),
            unsigned(area.height()), AllPlanes, ZPixmap);
    };
    // Before timing: the first read of a screen costs more than the others;
    // and Xlib mallocs every image. glibc serves blocks of this size with
    // fresh pages from mmap (a page fault per 4 kB) until a larger block has
    // been freed, which happens sooner or later in any program but depends on
    // what ran before. Freeing one here gives the baseline its good case in
    // every position (images above 32 MB always come from mmap).
    void* larger = std::malloc(size_t(area.width()) * size_t(area.height()) * 4 + (size_t(1) << 20));
    benchmark::DoNotOptimize(larger);
    std::free(larger);
    XImage* previous = grab();
    if (previous)
        XDestroyImage(previous);
    previous = grab();
    for (auto _ : state) {
        change();
        const auto start = std::chrono::steady_clock::now();
        XImage* current = grab();
        if (previous && current) {
            const size_t size = size_t(current->bytes_per_line) * size_t(current->height);
            const bool changed = differAnywhere(current->data, previous->data, size);
            benchmark::DoNotOptimize(changed);
            if (changed && keep)
                keep(current->data, size);
        }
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

/*
 * Reports where two pictures differ, using the installed finder or else one bounding box. The
 * finder is shared between threads, so find_changes copies it under g_lock and calls the copy
 * after releasing the lock; a slow finder thus blocks nobody, and replacing it does not disturb a
 * running call.
 */
#include "core/document/change_finder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace kv {
namespace {

std::mutex g_lock;
ChangeFinder g_finder;

// One box around every pixel whose bytes differ.
int boundingBoxOfChanges(
    const Surface& current, const Surface& previous, const Rect& area, std::array<Rect, 2>& out)
{
    if (current.width() != previous.width() || current.height() != previous.height()
        || current.depth() != previous.depth() || current.stride() != previous.stride())
        return 0;
    const int bytes = current.bytesPerPixel();
    // The limits start inside out so that the first differing pixel sets them all; bottom stays -1
    // when nothing differs.
    int left = current.width(), right = -1, top = current.height(), bottom = -1;
    for (int y = 0; y < current.height(); ++y) {
        const uint8_t* a = current.row(y);
        const uint8_t* b = previous.row(y);
        if (std::memcmp(a, b, size_t(current.width()) * size_t(bytes)) == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        for (int x = 0; x < current.width(); ++x) {
            if (std::memcmp(a + size_t(x) * size_t(bytes), b + size_t(x) * size_t(bytes), size_t(bytes))
                != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (bottom < 0)
        return 0;
    // Right and bottom are exclusive, hence 3 instead of 2: with area.left 100 and changes in
    // columns 10 to 12, the box runs from 108 to 115.
    const Rect box { area.left + left - 2, area.top + top - 2, area.left + right + 3, area.top + bottom + 3 };
    out[0] = box.intersected(area);
    return 1;
}

} // namespace

ChangeFinder setChangeFinder(ChangeFinder finder)
{
    std::lock_guard guard(g_lock);
    std::swap(g_finder, finder);
    return finder;
}

int find_changes(const Surface& current, const Surface& previous, const Rect& area, int gapThreshold,
    std::array<Rect, 2>& out)
{
    ChangeFinder finder;
    {
        std::lock_guard guard(g_lock);
        finder = g_finder;
    }
    if (finder)
        return std::clamp(finder(current, previous, area, gapThreshold, out), 0, 2);
    return boundingBoxOfChanges(current, previous, area, out);
}

} // namespace kv

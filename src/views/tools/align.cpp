/*
 * Computes new rectangles for aligning, spacing and resizing a multi-selection, without changing
 * its inputs. AlignReference picks the index of the rectangle that the others are measured
 * against; AlignRect and SameSizeRect then work on one rectangle at a time, while Distribute needs
 * the whole set at once. Widths and heights can be negative, and the functions differ in whether
 * they keep that sign.
 */
#include "views/tools/align.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace kv {

size_t AlignReference(const std::vector<const void*>& selection, const void* focus)
{
    if (focus) {
        auto it = std::find(selection.begin(), selection.end(), focus);
        if (it != selection.end())
            return size_t(it - selection.begin());
    }
    return 0;
}

Rect AlignRect(AlignEdge edge, const Rect& ref, const Rect& r)
{
    Rect out = r;
    // Signed on purpose: a mirrored rectangle has a negative width or height and stays mirrored
    // after the move.
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    switch (edge) {
    case AlignEdge::Left:
        out.left = ref.left;
        out.right = r.right + (ref.left - r.left);
        break;
    case AlignEdge::HCentre:
        // The two halves are truncated separately. A reference from 0 to 101 and a width of 20
        // give 50 - 10 = 40, so the result runs from 40 to 60.
        out.left = ref.left + (ref.right - ref.left) / 2 - w / 2;
        out.right = out.left + w;
        break;
    case AlignEdge::Right:
        // This is the reference's right edge less the signed width, so the size is kept.
        out.left = ref.right + r.left - r.right;
        out.right = ref.right;
        break;
    case AlignEdge::Top:
        out.top = ref.top;
        out.bottom = r.bottom + (ref.top - r.top);
        break;
    case AlignEdge::VCentre:
        out.top = ref.top + (ref.bottom - ref.top) / 2 - h / 2;
        out.bottom = out.top + h;
        break;
    case AlignEdge::Bottom:
        out.top = ref.bottom + r.top - r.bottom;
        out.bottom = ref.bottom;
        break;
    }
    return out;
}

std::vector<Rect> Distribute(const std::vector<Rect>& rects, bool horizontal)
{
    std::vector<Rect> out = rects;
    const size_t n = rects.size();
    if (n <= 2)
        return out;
    auto lead = [horizontal](const Rect& r) { return horizontal ? r.left : r.top; };
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // Indices are sorted instead of rectangles, so the result stays in the caller's order. Equal
    // edges keep their relative order.
    std::stable_sort(
        order.begin(), order.end(), [&](size_t a, size_t b) { return lead(rects[a]) < lead(rects[b]); });
    const int32_t first = lead(rects[order.front()]);
    const double span = std::abs(double(lead(rects[order.back()])) - first);
    // The lowest rectangle is the anchor and is left alone, so the loop starts at 1.
    for (size_t i = 1; i < n; ++i) {
        Rect& r = out[order[i]];
        // Each start is computed from the first edge rather than from the previous start, so
        // truncation does not add up. Edges 0, 10 and 100 become 0, 50 and 100.
        const int32_t start = int32_t(first + span / double(n - 1) * double(i));
        if (horizontal) {
            const int32_t w = std::abs(r.right - r.left);
            r.left = start;
            r.right = start + w;
        } else {
            const int32_t h = std::abs(r.bottom - r.top);
            r.top = start;
            r.bottom = start + h;
        }
    }
    return out;
}

Rect SameSizeRect(SameSize which, const Rect& ref, const Rect& r)
{
    Rect out = r;
    // Testing for the opposite value lets Both pass this check and the next one.
    if (which != SameSize::Height)
        out.right = r.left + std::abs(ref.right - ref.left);
    if (which != SameSize::Width)
        out.bottom = r.top + std::abs(ref.bottom - ref.top);
    return out;
}

} // namespace kv

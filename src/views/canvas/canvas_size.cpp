/*
 * Computes canvas rectangles, anchor arrows and linked size fields from plain values;
 * ApplyCanvasSize is the one function here that changes a document. It takes the union with the
 * recording, moves the sides about the anchor, and accepts the result only if the recording still
 * fits. The scale functions receive the fields by value and return the changed copy, so the caller
 * must store the result. Sums and products are formed in 64 bits and cut to the int range at the
 * end.
 */
#include "views/canvas/canvas_size.h"

#include "core/document/glimpser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

namespace kv {

namespace {

// Picture per cell for each anchor while both sides grow (9: none).
constexpr std::array<std::array<int, 9>, 9> kArrows { {
    { 9, 4, 9, 6, 7, 9, 9, 9, 9 },
    { 3, 9, 4, 5, 6, 7, 9, 9, 9 },
    { 9, 3, 9, 9, 5, 6, 9, 9, 9 },
    { 1, 2, 9, 9, 4, 9, 6, 7, 9 },
    { 0, 1, 2, 3, 9, 4, 5, 6, 7 },
    { 9, 0, 1, 9, 3, 9, 9, 5, 6 },
    { 9, 9, 9, 1, 2, 9, 9, 4, 9 },
    { 9, 9, 9, 0, 1, 2, 3, 9, 4 },
    { 9, 9, 9, 9, 0, 1, 9, 3, 9 },
} };

int Clamp32(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Multiplies before dividing so that the fraction is lost only once, at the end: 333 of 640 gives
// 33300 / 640 = 52 percent. A zero base side gives 0 instead of a division by zero.
int Ratio(int64_t a, int64_t b, int64_t c)
{
    return c == 0 ? 0 : Clamp32(a * b / c);
}

} // namespace

Rect FitCanvas(const Rect& movie, const Rect& capture)
{
    return { std::min(movie.left, capture.left), std::min(movie.top, capture.top),
        std::max(movie.right, capture.right), std::max(movie.bottom, capture.bottom) };
}

Rect AnchoredCanvas(const Rect& movie, int anchor, int W, int H)
{
    if (anchor < 0 || anchor > 8)
        anchor = 0;
    Rect r = movie;
    // The remainder is the anchor's column and the quotient its row. Anchor 5 is column 2, row 1:
    // the left side moves by all of W, top and bottom by half of H each.
    switch (anchor % 3) {
    case 0:
        r.right = Clamp32(int64_t(r.right) + W);
        break;
    case 1:
        // An odd change loses a pixel here: W = 5 moves each side by 2, so the canvas grows by 4.
        r.left = Clamp32(int64_t(r.left) - W / 2);
        r.right = Clamp32(int64_t(r.right) + W / 2);
        break;
    default:
        r.left = Clamp32(int64_t(r.left) - W);
        break;
    }
    switch (anchor / 3) {
    case 0:
        r.bottom = Clamp32(int64_t(r.bottom) + H);
        break;
    case 1:
        r.top = Clamp32(int64_t(r.top) - H / 2);
        r.bottom = Clamp32(int64_t(r.bottom) + H / 2);
        break;
    default:
        r.top = Clamp32(int64_t(r.top) - H);
        break;
    }
    return r;
}

bool ApplyCanvasSize(glimpser& document, int anchor, int W, int H)
{
    // Fitting first means the change is measured from a rectangle that already holds the
    // recording. This step stays in effect even when the change is refused.
    document.canvas_rect = FitCanvas(document.canvas_rect, document.capture_rect);
    const Rect wanted = AnchoredCanvas(document.canvas_rect, anchor, W, H);
    // Shrinking by more than the width puts the right side left of the left one, so emptiness is
    // tested before containment.
    const bool holds = !wanted.isEmpty() && wanted.contains(document.capture_rect);
    if (holds)
        document.canvas_rect = wanted;
    document.canvas_rect = FitCanvas(document.canvas_rect, document.capture_rect);
    return holds;
}

std::string CanvasTooSmallMessage()
{
    return "The canvas cannot be smaller than the recording. Enter a larger width or height, or choose "
           "another anchor.";
}

int CanvasArrowPicture(int anchor, int cell, int W, int H)
{
    if (anchor < 0 || anchor > 8 || cell < 0 || cell > 8)
        return 9;
    const int picture = kArrows[size_t(anchor)][size_t(cell)];
    // The value 9 has to leave here, because the 7 - picture below would turn it into -2.
    if (picture == 9)
        return 9;
    // A change of 0 counts as growing, so an untouched dialog shows arrows pointing away from the
    // anchor.
    if (W >= 0 && H >= 0)
        return picture;
    if (W < 0 && H < 0)
        return 7 - picture;
    const bool diagonal = picture == 0 || picture == 2 || picture == 5 || picture == 7;
    if (diagonal)
        return 9;
    const bool horizontal = picture == 3 || picture == 4;
    // The shrinking direction's arrows point toward the anchor.
    const bool reversed = horizontal ? W < 0 : H < 0;
    // With anchor 0, W = -10 and H = 5, cell 1 turns from 4 (right) to 3 (left), while cell 3
    // keeps 6 (down).
    return reversed ? 7 - picture : picture;
}

std::string CanvasChangeText(int change)
{
    std::string text = change < 0 ? "" : "+";
    text += std::to_string(change);
    return text;
}

int DialogNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // std::from_chars does not accept a leading plus sign, which CanvasChangeText puts before
    // changes that are not negative.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12px" gives 0, as does a number too large for an int.
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// With a base of 640 × 480 and constrain on, a width of 320 gives 50 percent and a height of 240.
// Without constrain the height fields keep what they held.
ScaleFields ScaleWidthTyped(ScaleFields f, Size base, int width, bool constrain)
{
    f.width = width;
    f.widthPercent = Ratio(width, 100, base.cx);
    if (constrain) {
        f.height = Ratio(width, base.cy, base.cx);
        f.heightPercent = f.widthPercent;
    }
    return f;
}

ScaleFields ScaleHeightTyped(ScaleFields f, Size base, int height, bool constrain)
{
    f.height = height;
    f.heightPercent = Ratio(height, 100, base.cy);
    if (constrain) {
        f.width = Ratio(height, base.cx, base.cy);
        f.widthPercent = f.heightPercent;
    }
    return f;
}

ScaleFields ScaleWidthPercentTyped(ScaleFields f, Size base, int percent, bool constrain)
{
    f.widthPercent = percent;
    f.width = Ratio(percent, base.cx, 100);
    if (constrain) {
        // The fraction is dropped: 33 percent of 480 is 158.4 and gives 158.
        f.height = Clamp32(int64_t(double(base.cy) * percent / 100.0));
        f.heightPercent = percent;
    }
    return f;
}

ScaleFields ScaleHeightPercentTyped(ScaleFields f, Size base, int percent, bool constrain)
{
    f.heightPercent = percent;
    f.height = Ratio(percent, base.cy, 100);
    if (constrain) {
        f.width = Clamp32(int64_t(double(base.cx) * percent / 100.0));
        f.widthPercent = percent;
    }
    return f;
}

bool IsMovieSizeAccepted(int width, int height)
{
    return width >= 2 && width <= 4096 && height >= 2 && height <= 4096;
}

} // namespace kv

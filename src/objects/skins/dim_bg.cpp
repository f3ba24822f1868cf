// Skin fields and the geometry of the note picture.
#include "objects/skins/dim_bg.h"

#include <algorithm>
#include <cstdlib>

namespace kv {

namespace {

int32_t hold(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The edges are widened before subtracting, since the difference may not fit in 32 bits. A
// mirrored rectangle measures the same as an upright one: left 10 and right 4 give 6.
int64_t absWidth(const Rect& r)
{
    return std::abs(int64_t(r.right) - r.left);
}

int64_t absHeight(const Rect& r)
{
    return std::abs(int64_t(r.bottom) - r.top);
}

int variantOf(int mode)
{
    return mode == 1 ? 1 : 0;
}

bool horizontal(int side)
{
    return side == ARROW_BOTTOM || side == ARROW_TOP;
}

Rect rectOf(int64_t l, int64_t t, int64_t r, int64_t b)
{
    return { hold(l), hold(t), hold(r), hold(b) };
}

} // namespace

DimBg::DimBg(std::filesystem::path folder_, std::string fileName_)
    : folder(std::move(folder_))
    , fileName(std::move(fileName_))
{
}

// The range test must come first: Side() masks its argument with 3 and would answer for side 0
// when asked about side 4.
bool DimBg::HasArrow(int side) const
{
    return side >= 0 && side <= 3 && Side(side).flag != 0;
}

bool DimBg::HasAnyArrow() const
{
    return std::any_of(sides.begin(), sides.end(), [](const BArrow& a) { return a.flag != 0; });
}

// Looks at the side's flag, not at the chosen variant's own mode or image, so a variant that was
// never cut still takes up its room in the geometry.
bool DimBg::ArrowShown(int side, int mode) const
{
    return HasArrow(side) && mode >= 0 && mode < kNoArrowMode;
}

DimBg::Extent DimBg::ArrowExtent(int side, int mode) const
{
    if (!ArrowShown(side, mode))
        return {};
    const BArrow& a = Side(side);
    const int v = variantOf(mode);
    return { a.places[size_t(v)], absWidth(a.rects[size_t(v)]), absHeight(a.rects[size_t(v)]) };
}

Rect DimBg::GetImageSize(const Rect& box, int side, int mode) const
{
    const int64_t W = absWidth(box), H = absHeight(box);
    const int64_t u = ArrowExtent(side, mode).u;
    if (!ArrowShown(side, mode))
        return rectOf(0, 0, W, H);
    return horizontal(side) ? rectOf(0, 0, W, H + u) : rectOf(0, 0, W + u, H);
}

// Undoes GetImageSize: a 200 × 100 box with a bottom arrow reaching 20 makes a 200 × 120 picture,
// and this gives back 200 × 100. A picture smaller than the reach yields a negative size.
Rect DimBg::GetTextArea(const Rect& picture, int side, int mode) const
{
    const int64_t W = absWidth(picture), H = absHeight(picture);
    const int64_t u = ArrowExtent(side, mode).u;
    if (!ArrowShown(side, mode))
        return rectOf(0, 0, W, H);
    return horizontal(side) ? rectOf(0, 0, W, H - u) : rectOf(0, 0, W - u, H);
}

// Only a top or left arrow moves the frame, by its reach. Bottom and right arrows extend past the
// frame's far edges, so it stays at the origin.
Rect DimBg::GetFrameRect(const Rect& box, int side, int mode) const
{
    const int64_t W = absWidth(box), H = absHeight(box);
    const int64_t u = ArrowExtent(side, mode).u;
    if (ArrowShown(side, mode) && side == ARROW_TOP)
        return rectOf(0, u, W, u + H);
    if (ArrowShown(side, mode) && side == ARROW_LEFT)
        return rectOf(u, 0, u + W, H);
    return rectOf(0, 0, W, H);
}

int64_t DimBg::ClampedPosition(const Rect& box, int side, int mode, int32_t position) const
{
    const Extent e = ArrowExtent(side, mode);
    const int64_t L = std::abs(int64_t(bg1.left) - bg0.left), T = std::abs(int64_t(bg1.top) - bg0.top);
    const int64_t R = std::abs(int64_t(bg0.right) - bg1.right),
                  B = std::abs(int64_t(bg0.bottom) - bg1.bottom);
    const int64_t limit = horizontal(side) ? absWidth(box) - L - R - e.aw : absHeight(box) - T - B - e.ah;
    // The minimum is taken first so that zero wins when the limit is negative, as in a box too
    // short for its insets and arrow. With width 200, insets of 10 and an arrow of 30 the limit is
    // 150: 170 becomes 150, and -5 becomes 0.
    return std::max<int64_t>(std::min<int64_t>(position, limit), 0);
}

ArrowTip DimBg::GetArrowTip(const Rect& box, int side, int mode, int32_t position) const
{
    if (mode == kNoArrowMode || side < 0 || side > 3)
        return {};
    const int v = variantOf(mode);
    const BArrow& a = Side(side);
    const int64_t W = absWidth(box), H = absHeight(box);
    const int64_t u = a.places[size_t(v)], aw = absWidth(a.rects[size_t(v)]),
                  ah = absHeight(a.rects[size_t(v)]);
    const int64_t R = std::abs(int64_t(bg0.right) - bg1.right),
                  B = std::abs(int64_t(bg0.bottom) - bg1.bottom);
    const int64_t L = std::abs(int64_t(bg1.left) - bg0.left), T = std::abs(int64_t(bg1.top) - bg0.top);
    // The same clamping as ClampedPosition, which RenderImage uses to place the arrow. Change both
    // together, or the tip no longer matches the drawn arrow.
    const int64_t limit = horizontal(side) ? W - L - R - aw : H - T - B - ah;
    const int64_t g = std::max<int64_t>(std::min<int64_t>(position, limit), 0);
    const Rect& rv = a.rects[size_t(v)];
    int64_t x = 0, y = 0, start = 0, length = 0;
    switch (side) {
    case ARROW_BOTTOM:
        y = H + u;
        // g counts leftward from the right inset. With W 200, R 10, g 40 and aw 30 the arrow spans
        // 120 to 150, so the tip is at 120 in mode 0 and at 150 otherwise; a top arrow swaps the
        // two.
        x = mode == 0 ? W - R - g - aw : W - R - g;
        break;
    case ARROW_TOP:
        y = 0;
        x = mode == 0 ? W - R - g : W - R - g - aw;
        break;
    case ARROW_LEFT:
        x = 0;
        y = mode == 0 ? H - B - g - ah : H - B - g;
        break;
    default:
        x = W + u;
        y = mode == 0 ? H - B - g : H - B - g - ah;
        break;
    }
    // The start is the lower coordinate in every mode, while the length keeps the sign of the
    // skin's rectangle and is negative for a mirrored one.
    if (horizontal(side)) {
        start = W - R - g - aw;
        length = int64_t(rv.right) - rv.left;
    } else {
        start = H - B - g - ah;
        length = int64_t(rv.bottom) - rv.top;
    }
    return { hold(x), hold(y), hold(start), hold(length) };
}

// Solves GetArrowTip's x for g, with d = W - x: a bottom arrow in mode 0 with d 80, R 10 and aw 30
// gives 40. The result is not limited to the box and may be negative; GetArrowTip and
// ClampedPosition do that.
int32_t DimBg::ArrowPosFromX(int side, int mode, int32_t d) const
{
    const int v = variantOf(mode);
    const int64_t R = std::abs(int64_t(bg0.right) - bg1.right);
    const int64_t aw = absWidth(Side(side == ARROW_BOTTOM ? ARROW_BOTTOM : ARROW_TOP).rects[size_t(v)]);
    const bool less = side == ARROW_BOTTOM ? mode == 0 : mode != 0;
    return hold(int64_t(d) - R - (less ? aw : 0));
}

int32_t DimBg::ArrowPosFromY(int side, int mode, int32_t d) const
{
    const int v = variantOf(mode);
    const int64_t B = std::abs(int64_t(bg0.bottom) - bg1.bottom);
    const int64_t ah = absHeight(Side(side == ARROW_LEFT ? ARROW_LEFT : ARROW_RIGHT).rects[size_t(v)]);
    // True when the tip is the arrow's upper end, because d then also spans the arrow's height.
    const bool less = side == ARROW_LEFT ? mode == 0 : mode != 0;
    return hold(int64_t(d) - B - (less ? ah : 0));
}

Rect DimBg::GetTextRect(const Rect& box, int side, int mode) const
{
    const Rect f = GetFrameRect(box, side, mode);
    // Each edge moves by the skin's signed inset and then by the text offset: a right edge at 200
    // with bg0.right 64, bg1.right 54 and textOff.right -2 ends at 188.
    return rectOf(int64_t(f.left) + (int64_t(bg1.left) - bg0.left) + textOff.left,
        int64_t(f.top) + (int64_t(bg1.top) - bg0.top) + textOff.top,
        int64_t(f.right) + (int64_t(bg1.right) - bg0.right) + textOff.right,
        int64_t(f.bottom) + (int64_t(bg1.bottom) - bg0.bottom) + textOff.bottom);
}

Rect DimBg::GetMinSize() const
{
    const Rect& left = Side(ARROW_LEFT).rects[0];
    const Rect& bottom = Side(ARROW_BOTTOM).rects[0];
    const int64_t w = (int64_t(left.right) - left.left) + (int64_t(bg1.left) - bg0.left)
        + (int64_t(bg0.right) - bg1.right);
    const int64_t h = (int64_t(bottom.bottom) - bottom.top) + (int64_t(bg1.top) - bg0.top)
        + (int64_t(bg0.bottom) - bg1.bottom);
    return rectOf(0, 0, w, h);
}

void DimBg::GetPartRect(int part, Rect& r) const
{
    if (part < 0 || part > 8)
        return;
    // Parts run left to right, top to bottom over the grid that the inner
    // rectangle cuts from the outer one.
    const int32_t xs[] = { bg0.left, bg1.left, bg1.right, bg0.right };
    const int32_t ys[] = { bg0.top, bg1.top, bg1.bottom, bg0.bottom };
    // Part 5, for example, is column 2 of row 1: from (bg1.right, bg1.top) to (bg0.right,
    // bg1.bottom).
    const int column = part % 3, row = part / 3;
    r = { xs[column], ys[row], xs[column + 1], ys[row + 1] };
}

} // namespace kv

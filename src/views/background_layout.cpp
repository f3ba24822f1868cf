/*
 * Places everything by one rule: a movie length is scaled by the zoom, then shifted by a 16-pixel
 * margin and back by the scroll position. Make works out the zoomed movie size, the bar height and
 * the extent to cover once, and derives the margins, bar slices, shadow and movie areas from them.
 * The extent is at least the client size, so a small movie still gets its surroundings filled. The
 * edges must agree with one another: the fills stop where the movie and its five shadow lines
 * begin.
 */
#include "views/background_layout.h"

#include "views/view_transform.h"

#include <algorithm>

namespace kv {

namespace {

// A rectangle filled without an outline covers one pixel less to the right
// and bottom than its corners.
Rect filled(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return { l, t, r - 1, b - 1 };
}

} // namespace

int ControlBarHeight(int style)
{
    return style >= 1 && style <= 3 ? CONTROL_BAR_HEIGHT[size_t(style)] : 0;
}

BackgroundLayout BackgroundLayout::Make(const Rect& movie, const Rect& capture, int zoom, Size client,
    Point scroll, int barStyle, Size barPicture)
{
    BackgroundLayout out;
    const int W = ScaleByZoom(movie.width(), zoom);
    const int H = ScaleByZoom(movie.height(), zoom);
    const int EW = std::max(W + 32, client.cx);
    const int EH = std::max(H + 32, client.cy);
    const int B = ControlBarHeight(barStyle);
    const int sx = scroll.x;
    const int sy = scroll.y;

    out.workArea.push_back(filled(-1 - sx, -1 - sy, 17 - sx, EH - sy + 41));
    out.workArea.push_back(filled(15 - sx, -1 - sy, EW - sx + 1, 17 - sy));
    // The bar zooms with the movie, so both heights are scaled together. The 21 added below is the
    // 16-pixel margin plus 5 pixels for the shadow.
    const int below = B == 0 ? H : ScaleByZoom(B + movie.height(), zoom);
    out.workArea.push_back(filled(15 - sx, below + 21 - sy, EW - sx + 1, EH - sy + 41));
    out.workArea.push_back(filled(W - sx + 21, 15 - sy, EW - sx + 2, below + 22 - sy));

    // A height above 0 means the style is 1 to 3, which keeps barStyle - 1 inside the width
    // tables.
    if (B > 0) {
        const int L = kBarLeftWidth[size_t(barStyle - 1)];
        const int R = kBarRightWidth[size_t(barStyle - 1)];
        const int mw = movie.width();
        const int w = barPicture.cx;
        const int ph = barPicture.cy;
        const int y0 = H + 16 - sy;
        const int bh = ScaleByZoom(B, zoom);
        // The right part ends at the movie's right edge. In style 1 with a movie 180 wide it
        // starts at 123 and overlaps the 150-pixel left part, which is drawn later and covers it.
        if (mw > L)
            out.bar.push_back(
                { Rect::fromSize(ScaleByZoom(mw - R, zoom) + 16 - sx, y0, ScaleByZoom(R, zoom), bh),
                    Rect::fromSize(w - R, 0, R, ph) });
        if (mw > L + R)
            out.bar.push_back(
                { Rect::fromSize(ScaleByZoom(L, zoom) + 16 - sx, y0, ScaleByZoom(mw - R - L, zoom), bh),
                    Rect::fromSize(L, 0, kBarSliceWidth, ph) });
        if (mw > L)
            out.bar.push_back(
                { Rect::fromSize(16 - sx, y0, ScaleByZoom(L, zoom), bh), Rect::fromSize(0, 0, L, ph) });
        else
            out.bar.push_back(
                { Rect::fromSize(16 - sx, y0, ScaleByZoom(mw, zoom), bh), Rect::fromSize(0, 0, mw, ph) });
    }

    const int a = 16 - sx;
    const int b = 16 - sy;
    const int c = W + 16 - sx;
    const int d = H + ScaleByZoom(B, zoom) + 16 - sy;
    out.shadowCorners = { Rect::fromSize(c, b, 5, 5), Rect::fromSize(a, d, 5, 5) };
    // Line i runs down column c + i and along row d + i. The upright line takes the pixel where
    // they meet, and the flat one stops just before it.
    for (int i = 0; i < 5; ++i) {
        out.shadow[size_t(i) * 2] = { Rect { c + i, b + 5, c + i + 1, d + i + 1 }, ShadowPercent(i) };
        out.shadow[size_t(i) * 2 + 1] = { Rect { a + 5, d + i, c + i, d + i + 1 }, ShadowPercent(i) };
    }

    out.movieArea = Rect::fromSize(16 - sx, 16 - sy, W, H);
    out.recordedArea = Rect::fromSize(ScaleByZoom(capture.left - movie.left, zoom) + 16 - sx,
        ScaleByZoom(capture.top - movie.top, zoom) + 16 - sy, ScaleByZoom(capture.width(), zoom),
        ScaleByZoom(capture.height(), zoom));
    return out;
}

std::vector<Rect> OutsideCapture(const Rect& movie, const Rect& recorded, const Rect& clip)
{
    return Outside(movie.intersected(clip), recorded.intersected(clip));
}

} // namespace kv

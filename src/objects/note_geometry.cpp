#include "objects/note_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kv {

namespace {

struct Body {
    int L, T, R, B;
    int W() const { return R - L; }
    int H() const { return B - T; }
};

Body normalised(int x1, int y1, int x2, int y2)
{
    return { std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2) };
}

// The percentages of base points 1 and 2 for each position.
constexpr int kPercent[9][2] = { { 0, 0 }, { 15, 40 }, { 60, 85 }, { 15, 40 }, { 60, 85 }, { 85, 60 },
    { 40, 15 }, { 85, 60 }, { 40, 15 } };

bool horizontalSide(int position)
{
    return position == 1 || position == 2 || position == 5 || position == 6;
}

int basePoint(int start, int extent, int percent)
{
    return int(std::trunc(float(start) + float(extent) * float(percent) / 100.0f));
}

std::array<Point, 7> calloutPoints(const Body& b, Point tip, int position, Point base1, Point base2)
{
    const Point lt { b.L, b.T }, rt { b.R, b.T }, rb { b.R, b.B }, lb { b.L, b.B };
    switch (position) {
    case 1:
    case 2:
        return { lt, base1, tip, base2, rt, rb, lb };
    case 3:
    case 4:
        return { lt, rt, base1, tip, base2, rb, lb };
    case 5:
    case 6:
        return { lt, rt, rb, base1, tip, base2, lb };
    default:
        return { lt, rt, rb, lb, base1, tip, base2 };
    }
}

// The base points on the side of the position.
std::pair<Point, Point> basePoints(const Body& b, int position, int shrink, int further)
{
    position = std::clamp(position, 1, 8);
    const int p1 = kPercent[position][0], p2 = kPercent[position][1];
    const int more1 = p1 > p2 ? further : 0, more2 = p2 > p1 ? further : 0;
    if (horizontalSide(position)) {
        const int y = position <= 2 ? b.T : b.B;
        return { { basePoint(b.L, b.W() - shrink, p1) + more1, y },
            { basePoint(b.L, b.W() - shrink, p2) + more2, y } };
    }
    const int x = position <= 4 ? b.R : b.L;
    return { { x, basePoint(b.T, b.H() - shrink, p1) + more1 },
        { x, basePoint(b.T, b.H() - shrink, p2) + more2 } };
}

} // namespace

int NotePointerPosition(int x1, int y1, int x2, int y2, int x, int y)
{
    const Body b = normalised(x1, y1, x2, y2);
    const int midX = b.L + (b.R - b.L) / 2, midY = b.T + (b.B - b.T) / 2;
    if (x > b.R) {
        if (y < b.T)
            return std::abs(x - b.R) > std::abs(y - b.T) ? 3 : 2;
        if (y > b.B)
            return std::abs(x - b.R) <= std::abs(y - b.B) ? 5 : 4;
        return y > midY ? 4 : 3;
    }
    if (x < b.L) {
        if (y < b.T)
            return std::abs(x - b.L) <= std::abs(y - b.T) ? 1 : 8;
        if (y > b.B)
            return std::abs(x - b.L) > std::abs(y - b.B) ? 7 : 6;
        return y <= midY ? 8 : 7;
    }
    if (x > midX) {
        if (y < b.T)
            return 2;
        if (y > b.B)
            return 5;
        return y > midY ? 4 : 3;
    }
    if (y < b.T)
        return 1;
    if (y > b.B)
        return 6;
    return y <= midY ? 8 : 7;
}

std::array<Point, 7> NoteCalloutPolygon(int x1, int y1, int x2, int y2, int tipX, int tipY, int position)
{
    const Body b = normalised(x1, y1, x2, y2);
    const auto [base1, base2] = basePoints(b, position, 0, 0);
    return calloutPoints(b, { tipX, tipY }, position, base1, base2);
}

std::array<Point, 7> NoteSelectionPolygon(int x1, int y1, int x2, int y2, int tipX, int tipY, int position)
{
    const Body b = normalised(x1, y1, x2, y2);
    const auto [base1, base2] = basePoints(b, position, 6, 6);
    return calloutPoints(b, { tipX, tipY }, position, base1, base2);
}

BezPath NoteRoundedPath(int x1, int y1, int x2, int y2, int tipX, int tipY, int position)
{
    constexpr int r = 16;
    const Body b = normalised(x1, y1, x2, y2);
    const int L = b.L, T = b.T, R = b.R, B = b.B;
    auto offW = [&](int percent) { return b.W() * percent / 100; };
    auto offH = [&](int percent) { return b.H() * percent / 100; };
    // A base point near the start corner keeps 16 from it; one near the end
    // corner at most reaches 16 before it.
    auto fromStart = [&](int start, int offset) { return offset < 17 ? start + r : start + offset; };
    int b1 = 0, b2 = 0;
    switch (std::clamp(position, 1, 8)) {
    case 1:
        b1 = fromStart(L, offW(15)), b2 = std::min(L + offW(40), R - r);
        break;
    case 2:
        b1 = fromStart(L, offW(60)), b2 = std::min(L + offW(85), R - r);
        break;
    case 3:
        b1 = fromStart(T, offH(15)), b2 = std::min(T + offH(40), B - r);
        break;
    case 4:
        b1 = fromStart(T, offH(60)), b2 = std::min(T + offH(85), B - r);
        break;
    case 5:
        b1 = std::min(L + offW(85), R - r), b2 = fromStart(L, offW(60));
        break;
    case 6:
        b1 = std::min(L + offW(40), R - r), b2 = fromStart(L, offW(15));
        break;
    case 7:
        b1 = std::min(T + offH(85), B - r), b2 = std::min(T + offH(60), B - r);
        break;
    default:
        b1 = std::min(T + offH(40), B - r), b2 = fromStart(T, offH(15));
        break;
    }

    auto move = [](double x, double y) { return ArtBpath { ART_MOVETO, 0, 0, 0, 0, x, y }; };
    auto line = [](double x, double y) { return ArtBpath { ART_LINETO, 0, 0, 0, 0, x, y }; };
    auto corner = [](double cx, double cy, double x, double y) {
        return ArtBpath { ART_CURVETO, 0, 0, cx, cy, x, y };
    };
    // The corners clockwise from the top-right one, each a line to its start
    // and the curve through it.
    const ArtBpath topRight[2] = { line(R - r, T), corner(R, T, R, T + r) };
    const ArtBpath bottomRight[2] = { line(R, B - r), corner(R, B, R - r, B) };
    const ArtBpath bottomLeft[2] = { line(L + r, B), corner(L, B, L, B - r) };
    const ArtBpath topLeft[2] = { line(L, T + r), corner(L, T, L + r, T) };
    std::vector<ArtBpath> e;
    auto cornersFrom = [&](std::initializer_list<const ArtBpath*> corners) {
        for (const ArtBpath* c : corners)
            e.insert(e.end(), c, c + 2);
    };
    const ArtBpath tip = line(tipX, tipY);
    switch (std::clamp(position, 1, 8)) {
    case 1:
    case 2:
        e = { move(L + r, T), line(b1, T), tip, line(b2, T) };
        cornersFrom({ topRight, bottomRight, bottomLeft, topLeft });
        break;
    case 3:
    case 4:
        e = { move(R, T + r), line(R, b1), tip, line(R, b2) };
        cornersFrom({ bottomRight, bottomLeft, topLeft, topRight });
        break;
    case 5:
    case 6:
        e = { move(R - r, B), line(b1, B), tip, line(b2, B) };
        cornersFrom({ bottomLeft, topLeft, topRight, bottomRight });
        break;
    default:
        e = { move(L, B - r), line(L, b1), tip, line(L, b2) };
        cornersFrom({ topLeft, topRight, bottomRight, bottomLeft });
        break;
    }
    return BezPath::copyOf(e);
}

} // namespace kv

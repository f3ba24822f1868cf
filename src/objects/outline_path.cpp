#include "objects/outline_path.h"

#include "core/render/glyph_outline_path.h"
#include "swf/hf/hf_font.h"
#include "swf/hf/hf_shape.h"

#include <cmath>
#include <utility>
#include <vector>

namespace kv {

namespace {

std::vector<ArtBpath> elementsOf(const BezPath& path)
{
    const auto e = path.elements();
    return { e.begin(), e.end() };
}

int32_t cut(double v)
{
    return int32_t(std::trunc(v));
}

} // namespace

size_t PathElementCount(const BezPath& path)
{
    return path.size() + 1;
}

BezPath NewEmptyPath()
{
    return BezPath::allocate(0);
}

BezPath AppendShiftedPath(const BezPath& piece, BezPath path, double dx)
{
    std::vector<ArtBpath> elements = elementsOf(path);
    for (ArtBpath e : piece.elements()) {
        e.x1 += dx;
        e.x2 += dx;
        e.x3 += dx;
        elements.push_back(e);
    }
    // The joined path is a block of its own, taken before the old one goes.
    BezPath joined = BezPath::copyOf(elements);
    path.reset();
    return joined ? std::move(joined) : NewEmptyPath();
}

void ScaleAndMovePath(double dx, double dy, double scale, BezPath& path)
{
    for (size_t i = 0; i < path.size(); ++i) {
        ArtBpath& e = path[i];
        for (auto [x, y] :
            { std::pair { &e.x1, &e.y1 }, std::pair { &e.x2, &e.y2 }, std::pair { &e.x3, &e.y3 } }) {
            *x = dx + std::trunc(scale * *x);
            *y = dy + std::trunc(scale * *y);
        }
    }
}

void QuadraticToCubic(BezPath& path)
{
    double px = 0, py = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        ArtBpath& e = path[i];
        if (e.code == ART_CURVETO) {
            const double cx = e.x2, cy = e.y2;
            e.x1 = px + (cx - px) * 2 / 3;
            e.y1 = py + (cy - py) * 2 / 3;
            e.x2 = e.x3 + (cx - e.x3) * 2 / 3;
            e.y2 = e.y3 + (cy - e.y3) * 2 / 3;
        }
        px = e.x3;
        py = e.y3;
    }
}

void ReversePathPoints(VecPath& path)
{
    const size_t n = path.size();
    for (size_t i = 0; i < n / 2; ++i) {
        std::swap(path[i].x, path[n - 1 - i].x);
        std::swap(path[i].y, path[n - 1 - i].y);
    }
}

std::unique_ptr<HFPolygon> PathToPolygon(const BezPath& path)
{
    if (!path)
        return nullptr;
    if (path.size() == 0)
        return std::make_unique<HFPolygon>(0, 0);
    // Every point is cut toward zero first and the deltas run between the
    // cut points, so the pen lands exactly on each point and a closed
    // contour closes in the polygon too (half-pixel points would otherwise
    // leave the pen drifting).
    const ArtBpath& first = path[0];
    int32_t px = cut(first.x3), py = cut(first.y3);
    auto polygon = std::make_unique<HFPolygon>(px, py);
    for (size_t i = 1; i < path.size(); ++i) {
        const ArtBpath& e = path[i];
        const int32_t x = cut(e.x3), y = cut(e.y3);
        switch (e.code) {
        case ART_MOVETO:
        case ART_MOVETO_OPEN:
            polygon->MoveTo(x, y);
            break;
        case ART_LINETO:
            if (x != px || y != py)
                polygon->LineTo(x - px, y - py);
            break;
        case ART_CURVETO: {
            if (x == px && y == py)
                break;
            const int32_t cx = cut(e.x2), cy = cut(e.y2);
            if ((cx == px && cy == py) || (cx == x && cy == y))
                polygon->LineTo(x - px, y - py);
            else
                polygon->CurveTo(cx - px, cy - py, x - cx, y - cy);
            break;
        }
        default:
            break;
        }
        px = x;
        py = y;
    }
    return polygon;
}

std::unique_ptr<HFPolygon> GlyphPolygon(const Font& font, char32_t code, int32_t& advance)
{
    const BezPath path = GlyphOutlinePath(font, code, advance);
    if (!path)
        return nullptr;
    return PathToPolygon(path);
}

std::unique_ptr<HFPolygon> TextOutlinePolygon(
    std::string_view text, const Font& font, double dx, double dy, double scale)
{
    BezPath joined = NewEmptyPath();
    // Every character, a space included, moves the pen by its own advance,
    // the widths the font measures the text with when it centres a caption.
    double pen = 0;
    for (size_t offset = 0; offset < text.size();) {
        const char32_t code = NextTextCode(text, offset);
        int32_t advance = 0;
        const BezPath glyph = GlyphOutlinePath(font, code, advance);
        if (glyph && code > 32)
            joined = AppendShiftedPath(glyph, std::move(joined), pen);
        pen += advance;
    }
    ScaleAndMovePath(dx, dy, scale, joined);
    return PathToPolygon(joined);
}

} // namespace kv

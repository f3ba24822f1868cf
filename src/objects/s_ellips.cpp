/*
 * Shows, hit-tests and exports an ellipse fitted between two corner points. On screen, Draw has
 * its path built into the shared cache at the current origin and zoom, and HitTest then asks that
 * cache, so a click is judged against the last drawing built. The movie export leaves the cache
 * alone: it takes the centre and radii at zoom 100, gets cubic control points for them and
 * converts these to the quadratic curves that the movie shape receives.
 */
#include "objects/s_ellips.h"

#include "core/render/art2d.h"
#include "objects/object_dialogs.h"
#include "objects/shape_export.h"
#include "objects/shape_style.h"
#include "platform/canvas.h"
#include "swf/hf/hf_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace kv {

namespace {

constexpr double kEllipseFlatness = 0.6;
constexpr std::string_view kEllipsPrefix = "ellips";

// Quadratic curves per cubic quarter of the editor's ellipse. Each follows
// its piece of the cubic within 0.00022 × the radius (a thirtieth of a pixel
// at a radius of 150 pixels), below the 0.45 pixel by which the editor's own
// flattened outline may leave its curves on every screen-sized ellipse.
constexpr int kCurvesPerQuarter = 4;

struct TwipPoint {
    double x, y;
};

// The editor's four cubic quarters as quadratic curves in twips from the
// movie's origin: each piece of a quarter becomes the quadratic curve that
// meets the cubic at both ends and at the middle.
std::unique_ptr<HFPolygon> EllipseCurves(const std::array<Point, 13>& points, int originX, int originY)
{
    // Thirteen points describe four cubics because neighbours share an end point: 4 × 3 + 1.
    TwipPoint at[13];
    for (size_t i = 0; i < 13; ++i)
        at[i] = { double(ShapeTwips(points[i].x, originX)), double(ShapeTwips(points[i].y, originY)) };
    // The pen is the last emitted anchor in whole twips. CurveTo takes offsets, so measuring them
    // from rounded positions keeps rounding errors from adding up along the outline.
    int32_t penX = int32_t(at[0].x), penY = int32_t(at[0].y);
    auto shape = std::make_unique<HFPolygon>(penX, penY);
    for (size_t i = 0; i + 3 < 13; i += 3) {
        const TwipPoint *p0 = &at[i], *p1 = &at[i + 1], *p2 = &at[i + 2], *p3 = &at[i + 3];
        const auto point = [&](double t) {
            const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            return TwipPoint { a * p0->x + b * p1->x + c * p2->x + d * p3->x,
                a * p0->y + b * p1->y + c * p2->y + d * p3->y };
        };
        // The derivative is taken over the whole quarter, so its values must be multiplied by h
        // before they fit a piece of that length.
        const auto slope = [&](double t) {
            const double u = 1 - t, a = 3 * u * u, b = 6 * u * t, c = 3 * t * t;
            return TwipPoint { a * (p1->x - p0->x) + b * (p2->x - p1->x) + c * (p3->x - p2->x),
                a * (p1->y - p0->y) + b * (p2->y - p1->y) + c * (p3->y - p2->y) };
        };
        for (int k = 0; k < kCurvesPerQuarter; ++k) {
            const double t0 = double(k) / kCurvesPerQuarter, t1 = double(k + 1) / kCurvesPerQuarter;
            const double h = t1 - t0;
            const TwipPoint from = point(t0), to = point(t1), s0 = slope(t0), s1 = slope(t1);
            // Twice the cubic's middle minus the mean of the ends gives this control point. With
            // ends 0 and 100, slopes 500 and 340 and h 0.25 it is 50 + 160 × 0.25 / 4 = 60; both
            // curves then have their middle at 55.
            const int32_t controlX = int32_t(std::lround((from.x + to.x) / 2 + (s0.x - s1.x) * h / 4));
            const int32_t controlY = int32_t(std::lround((from.y + to.y) / 2 + (s0.y - s1.y) * h / 4));
            // The last piece ends on the quarter's own end point, already whole twips, so the next
            // quarter starts exactly there.
            const int32_t anchorX = k + 1 == kCurvesPerQuarter ? int32_t(p3->x) : int32_t(std::lround(to.x));
            const int32_t anchorY = k + 1 == kCurvesPerQuarter ? int32_t(p3->y) : int32_t(std::lround(to.y));
            shape->CurveTo(controlX - penX, controlY - penY, anchorX - controlX, anchorY - controlY);
            penX = anchorX, penY = anchorY;
        }
    }
    return shape;
}

} // namespace

SEllips::SEllips(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_ELLIPS;
    LoadShapeDefaults(kEllipsPrefix, *this);
}

bool SEllips::IsUnchanged() const
{
    // Matching fields are not enough: without built paths there is nothing to fill or hit-test, so
    // the object must count as changed.
    return Shap::IsUnchanged() && m_paths.HasPaths();
}

void SEllips::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t)
{
    if (mode == DRAW_OUTLINE) {
        DrawOutlineFeedback(canvas, originX, originY, zoom);
        return;
    }
    CArt2D* art = CurrentPaths(*this, m_paths, originX, originY, zoom, [&](CArt2D& a) {
        const double z = zoom / 100.0;
        // Adding in double avoids integer overflow for far corners. With corners 10 and 30, origin
        // 5 and zoom 200, the centre is 5 + 40 × 2 / 2 = 45 and the radius 20.
        const int cx = CutToView(originX + (double(x1) + x2) * z / 2);
        const int cy = CutToView(originY + (double(y1) + y2) * z / 2);
        const int rx = CutToView(std::abs(double(x2) - x1) * z / 2);
        const int ry = CutToView(std::abs(double(y2) - y1) * z / 2);
        m_paths.Build(a, a.EllipsePath(cx, cy, rx, ry, kEllipseFlatness), lineWidth, originX, originY, zoom);
    });
    if (art)
        m_paths.Fill(*art, fillColor, lineColor);
}

void SEllips::ReleaseResources()
{
    m_paths.Release();
}

bool SEllips::HitTest(int x, int y, int, int, int) const
{
    // Origin and zoom are ignored because the cached paths already include them.
    return m_paths.HitTest(x, y);
}

void SEllips::DrawOutlineShape(Canvas& canvas, Point a, Point b)
{
    // The two points may come in either order, so they are sorted into a proper rectangle first.
    const Rect r { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
    canvas.InvertPolygon(EllipseOutlinePoints(r), false);
}

bool SEllips::Edit(ObjectDialogs& dialogs)
{
    EllipsDialogValues values;
    ShapeStyleToDialog(*this, values);
    if (!dialogs.RunEllipsDialog(values))
        return false;
    ShapeStyleFromDialog(*this, values);
    SaveShapeDefaults(kEllipsPrefix, *this, false, 0);
    return true;
}

std::unique_ptr<Shap> SEllips::Clone() const
{
    // The copy starts with an empty path cache of its own and builds its paths when drawn.
    auto copy = std::make_unique<SEllips>(0, 0);
    CopyBaseTo(*copy);
    return copy;
}

int SEllips::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    // The centre and radii in whole pixels, as the editor draws at zoom 100.
    const int cx = CutToView((double(x1) + x2) / 2);
    const int cy = CutToView((double(y1) + y2) / 2);
    const int rx = CutToView(std::abs(double(x2) - x1) / 2);
    const int ry = CutToView(std::abs(double(y2) - y1) / 2);
    const std::unique_ptr<HFPolygon> shape
        = EllipseCurves(EllipseCurvePoints(cx, cy, rx, ry), originX, originY);
    // Twenty twips make a pixel: width 3 becomes 60, and width 6 is capped to 80.
    shape->lineWidth = std::min(lineWidth, 4) * 20;
    SetShapeColours(*shape, fillColor, lineColor);
    PlaceShapeFor(*this, *shape, stage, document, depth, frameOffset);
    return 1;
}

} // namespace kv

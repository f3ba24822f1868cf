/*
 * Shows, edits and exports a rectangle with square or rounded corners. For the view, RectPath
 * makes the outline, BuildPaths puts it into the path cache and FillPaths paints it; HitTest and
 * IsUnchanged read that same cache, so they depend on an earlier Draw. The movie export takes
 * another way: it builds its shape in twips straight from the model corners and uses nothing from
 * the cache.
 */
#include "objects/s_rect.h"

#include "core/render/art2d.h"
#include "objects/object_dialogs.h"
#include "objects/shape_export.h"
#include "objects/shape_style.h"
#include "platform/archive.h"
#include "platform/canvas.h"
#include "swf/hf/hf_shape.h"

#include <algorithm>

namespace kv {

namespace {

constexpr double kRectFlatness = 0.6;
constexpr std::string_view kRectPrefix = "rect";
// The corner radius of rounded rectangles in movies, twips.
constexpr int32_t kMovieCornerTwips = 200;

} // namespace

SRect::SRect(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_RECT;
    LoadShapeDefaults(kRectPrefix, *this);
    cornerType = GetObjectProfileInt(kRectPrefix, "_type", CORNER_SQUARE);
}

bool SRect::IsUnchanged() const
{
    // Without cached paths the rectangle counts as changed, so equal snapshot values alone are not
    // enough after ReleaseResources.
    return Shap::IsUnchanged() && snapshotCornerType == cornerType && snapshotCornerRadius == cornerRadius
        && m_paths.HasPaths();
}

void SRect::TakeSnapshot()
{
    Shap::TakeSnapshot();
    snapshotCornerType = cornerType;
    snapshotCornerRadius = cornerRadius;
}

bool SRect::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    // The type comes before the radius in the file; swapping the two calls would misread existing
    // records.
    ar.io(cornerType);
    ar.io(cornerRadius);
    return true;
}

// Treats each type other than rounded as square, so Draw has to turn away unknown types before it
// gets here.
VecPath SRect::RectPath(CArt2D& art, int originX, int originY, int zoom) const
{
    if (cornerType == CORNER_ROUNDED) {
        const Rect r = ViewRect(originX, originY, zoom);
        // The radius is fitted to the rectangle's size in the view, not in the model.
        return RoundedRectPath(
            art, r, FittedCornerRadius(cornerRadius, r.width(), r.height()), kRectFlatness);
    }
    // The corners are taken as stored, without sorting, so a rectangle drawn from right to left
    // has its outline running the other way round.
    const int32_t X1 = ToView(originX, x1, zoom), Y1 = ToView(originY, y1, zoom);
    const int32_t X2 = ToView(originX, x2, zoom), Y2 = ToView(originY, y2, zoom);
    return ClosedPolylinePath(art, { { X1, Y1 }, { X2, Y1 }, { X2, Y2 }, { X1, Y2 } });
}

void SRect::BuildPaths(CArt2D& art, int originX, int originY, int zoom)
{
    m_paths.Build(art, RectPath(art, originX, originY, zoom), lineWidth, originX, originY, zoom);
}

void SRect::FillPaths(CArt2D& art) const
{
    m_paths.Fill(art, fillColor, lineColor);
}

void SRect::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t)
{
    if (mode == DRAW_OUTLINE) {
        DrawOutlineFeedback(canvas, originX, originY, zoom);
        return;
    }
    // Leaves before the cache is touched, so an unknown type neither builds nor paints paths.
    if (cornerType != CORNER_SQUARE && cornerType != CORNER_ROUNDED)
        return;
    if (CArt2D* art = CurrentPaths(*this, m_paths, originX, originY, zoom,
            [&](CArt2D& a) { BuildPaths(a, originX, originY, zoom); }))
        FillPaths(*art);
}

void SRect::ReleaseResources()
{
    m_paths.Release();
}

bool SRect::HitTest(int x, int y, int, int, int) const
{
    return m_paths.HitTest(x, y);
}

void SRect::DrawOutlineShape(Canvas& canvas, Point a, Point b)
{
    if (cornerType != CORNER_ROUNDED) {
        Shap::DrawOutlineShape(canvas, a, b);
        return;
    }
    // The two points may come in any order, depending on the direction of the drag; sorting them
    // gives a proper rectangle.
    const Rect r { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
    canvas.InvertPolygon(RoundRectOutlinePoints(r, cornerRadius, cornerRadius), false);
}

bool SRect::Edit(ObjectDialogs& dialogs)
{
    RectDialogValues values;
    values.cornerType = cornerType;
    ShapeStyleToDialog(*this, values);
    if (!dialogs.RunRectDialog(values))
        return false;
    cornerType = values.cornerType;
    ShapeStyleFromDialog(*this, values);
    // The defaults are read from the object and so are saved only after the dialog's values are in
    // it. A cancelled dialog changes neither.
    SaveShapeDefaults(kRectPrefix, *this, true, cornerType);
    return true;
}

void SRect::CopyRectTo(SRect& other) const
{
    CopyBaseTo(other);
    other.cornerType = cornerType;
    other.cornerRadius = cornerRadius;
}

std::unique_ptr<Shap> SRect::Clone() const
{
    // The corner type loaded from the profile by the constructor is overwritten by CopyRectTo,
    // which does not copy the cached paths.
    auto copy = std::make_unique<SRect>(0, 0);
    CopyRectTo(*copy);
    return copy;
}

int SRect::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    // Sorting the corners first makes width and height non-negative, which the corner arithmetic
    // below relies on.
    const int32_t left = ShapeTwips(std::min(x1, x2), originX), right = ShapeTwips(std::max(x1, x2), originX);
    const int32_t top = ShapeTwips(std::min(y1, y2), originY), bottom = ShapeTwips(std::max(y1, y2), originY);
    std::unique_ptr<HFShape> shape;
    if (cornerType == CORNER_SQUARE) {
        shape = std::make_unique<HFRectangle>(left, top, right, bottom);
    } else if (cornerType == CORNER_ROUNDED) {
        const int32_t W = right - left, H = bottom - top;
        // The radius is 200 twips, or half the shorter side if that is less; the cornerRadius
        // field plays no part. A shape of 300 × 1000 twips gets k = 150, so W - 2k is 0 and its
        // top and bottom edges are left out.
        const int32_t k = std::min({ kMovieCornerTwips, W / 2, H / 2 });
        // Starts after the top left corner and runs clockwise in relative steps, which add up to
        // zero, so the path ends where it began.
        auto path = std::make_unique<HFPolygon>(left + k, top);
        if (W - 2 * k != 0)
            path->LineTo(W - 2 * k, 0);
        // The control point lies k to the right, on the rectangle's true corner, and the end point
        // k below that. The other three corners follow the same pattern, turned by 90 degrees
        // each.
        path->CurveTo(k, 0, 0, k);
        if (H - 2 * k != 0)
            path->LineTo(0, H - 2 * k);
        path->CurveTo(0, k, -k, 0);
        if (W - 2 * k != 0)
            path->LineTo(-(W - 2 * k), 0);
        path->CurveTo(-k, 0, 0, -k);
        if (H - 2 * k != 0)
            path->LineTo(0, -(H - 2 * k));
        path->CurveTo(0, -k, k, 0);
        shape = std::move(path);
    } else {
        // Places nothing for an unknown type but still reports one depth, as for a drawn
        // rectangle.
        return 1;
    }
    // Movies cap the line at 4 pixels: a width of 2 gives 40 twips, a width of 10 gives 80. The
    // view uses the full width.
    shape->lineWidth = std::min(lineWidth, 4) * 20;
    SetShapeColours(*shape, fillColor, lineColor);
    PlaceShapeFor(*this, *shape, stage, document, depth, frameOffset);
    return 1;
}

} // namespace kv

/*
 * Shows, edits and exports a line as a filled polygon. The polygon is computed from the two end
 * points, the width and the line type, by the same function for the view, the drag outline and the
 * movie. Draw stores the view's paths in a cache that HitTest and IsUnchanged then consult, so a
 * line can be hit only where it was last built for drawing.
 */
#include "objects/s_line.h"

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

constexpr std::string_view kLinePrefix = "line";

} // namespace

SLine::SLine(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_LINE;
    LoadShapeDefaults(kLinePrefix, *this);
    lineType = GetObjectProfileInt(kLinePrefix, "_type", LINE_PLAIN);
}

bool SLine::IsUnchanged() const
{
    // Released paths count as a change, even when all the values still equal the snapshot.
    return Shap::IsUnchanged() && snapshotLineType == lineType && m_paths.HasPaths();
}

void SLine::TakeSnapshot()
{
    Shap::TakeSnapshot();
    snapshotLineType = lineType;
}

bool SLine::Serialize(Archive& ar, int version)
{
    // The base record has to come first: the order of these calls is the layout in the file.
    Shap::Serialize(ar, version);
    ar.io(lineType);
    return true;
}

void SLine::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t)
{
    if (mode == DRAW_OUTLINE) {
        DrawOutlineFeedback(canvas, originX, originY, zoom);
        return;
    }
    CArt2D* art = CurrentPaths(*this, m_paths, originX, originY, zoom, [&](CArt2D& a) {
        const Point from { ToView(originX, x1, zoom), ToView(originY, y1, zoom) };
        const Point to { ToView(originX, x2, zoom), ToView(originY, y2, zoom) };
        std::vector<Point> polygon = LineOutlinePolygon(from, to, lineWidth, lineType);
        std::reverse(polygon.begin(), polygon.end());
        // The line width is already part of the polygon, so the path itself gets a stroke of 1.
        m_paths.Build(a, ClosedPolylinePath(a, std::move(polygon)), 1, originX, originY, zoom);
    });
    if (art)
        m_paths.Fill(*art, fillColor, lineColor);
}

void SLine::ReleaseResources()
{
    m_paths.Release();
}

Rect SLine::GetBounds(int originX, int originY, int zoom) const
{
    // A head reaches 2 × max(width, 2) from the axis, past the corners.
    const int32_t reach = 2 * std::clamp(lineWidth, 2, 1 << 20) + 2;
    // A width of 10 gives a reach of 22. A width of 1 counts as 2 and gives 6, so the minimum of
    // 10 applies. The upper clamp keeps the doubling from overflowing.
    return ViewRect(originX, originY, zoom).inflated(std::max(10, reach));
}

bool SLine::HitTest(int x, int y, int, int, int) const
{
    return m_paths.HitTest(x, y);
}

void SLine::DrawOutlineShape(Canvas& canvas, Point first, Point second)
{
    const std::vector<Point> polygon = LineOutlinePolygon(first, second, lineWidth, lineType);
    if (!polygon.empty())
        canvas.InvertPolygon(polygon, false);
}

bool SLine::Edit(ObjectDialogs& dialogs)
{
    LineDialogValues values;
    ShapeStyleToDialog(*this, values);
    values.lineType = lineType;
    if (!dialogs.RunLineDialog(values))
        return false;
    ShapeStyleFromDialog(*this, values);
    lineType = values.lineType;
    // Saves from the object, so it has to follow the lines that copy the dialog's values into it.
    SaveShapeDefaults(kLinePrefix, *this, true, lineType);
    return true;
}

std::unique_ptr<Shap> SLine::Clone() const
{
    // The constructor fills in profile defaults, which the copying below replaces. The cached
    // paths stay behind; the copy builds its own.
    auto copy = std::make_unique<SLine>(0, 0);
    CopyBaseTo(*copy);
    copy->lineType = lineType;
    return copy;
}

int SLine::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    // Computed in model pixels and converted to twips afterwards, so that the width is scaled
    // together with the points. Converting the points first would make the width count as twips.
    std::vector<Point> polygon = LineOutlinePolygon({ x1, y1 }, { x2, y2 }, lineWidth, lineType);
    if (polygon.empty())
        return 1;
    for (Point& p : polygon)
        p = { ShapeTwips(p.x, originX), ShapeTwips(p.y, originY) };
    HFPolygon shape(polygon);
    // 20 twips are 1 pixel, the same outline the view draws.
    shape.lineWidth = 20;
    SetShapeColours(shape, fillColor, lineColor);
    PlaceShapeFor(*this, shape, stage, document, depth, frameOffset);
    return 1;
}

} // namespace kv
